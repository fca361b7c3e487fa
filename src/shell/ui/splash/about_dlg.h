// The about box: the program's name, version and notice, this machine's
// memory, free disk space and system description, the user id, and the
// maker's web address as a link.
#pragma once

#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <cstdint>
#include <optional>
#include <string>

class CRichTextBox;

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  enum : int { IDS_MEMORY_KB = 10492, IDS_DISK_FREE_KB = 10493, IDS_UNAVAILABLE = 10494 };
  static constexpr const char* kVersionText = "CV32: 2023/03/14 (V3.1)";
  static constexpr const char* kDefaultWebsite = "https://www.larkspire.example/";

  // `userId` is the user id setting (shown when above 0); `systemDescription`
  // the application's (read from this machine when empty).
  explicit CAboutDlg(QWidget* parent = nullptr, long userId = 0, std::string systemDescription = {});
  static void RegisterTexts();

  QString GetMemoryText() const { return m_pMemory->text(); }
  QString GetDiskText() const { return m_pDisk->text(); }
  QString GetUserIdText() const { return m_pUserId->text(); }
  QString GetVersionText() const { return m_pVersion->text(); }
  QString GetSystemText() const { return m_pSystem->text(); }
  CRichTextBox* GetWebBox() const { return m_pWeb; }

  // The memory and disk lines for the given sizes in bytes.
  static QString MemoryText(uint64_t bytes);
  static QString DiskText(std::optional<uint64_t> freeBytes);

 private:
  QLabel* m_pMemory;
  QLabel* m_pDisk;
  QLabel* m_pUserId;
  QLabel* m_pVersion;
  QLabel* m_pSystem;
  CRichTextBox* m_pWeb;
};
