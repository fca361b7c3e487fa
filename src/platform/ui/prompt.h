// Modal messages of the windows go through one prompt service, so that a
// test can put a recorder in its place and no test ever blocks on a dialog.
// The windows never open a message box themselves.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

class QWidget;

enum class EPromptIcon { kInformation, kWarning, kError };

// A file question: which kind of dialog, where it starts and what it offers.
struct CFileQuestion {
  enum Kind { kOpen, kOpenMany, kSave };
  Kind kind = kOpen;
  QString caption;
  QString folder;
  QString fileName;
  // Filters as "Name (*.ext)" entries, and the one offered first (empty:
  // the dialog's choice).
  QStringList filters;
  QString selectedFilter;
  QString defaultSuffix;
  // Save: ask before replacing an existing file.
  bool confirmOverwrite = true;
};

class CPromptService {
 public:
  virtual ~CPromptService() = default;
  // A message with an OK button only; returns when the user has read it.
  virtual void ShowMessage(QWidget* parent, const QString& text, EPromptIcon icon) = 0;
  // A question with Yes and No buttons; true for Yes. The base shows a
  // question box (a service that stands in for the boxes overrides it).
  virtual bool AskYesNo(QWidget* parent, const QString& caption, const QString& text);
  // The chosen full paths (one unless kOpenMany); empty when cancelled.
  virtual QStringList AskFiles(QWidget* parent, const CFileQuestion& question);
  // Nobody is there to answer (the terminal ends by a signal): questions
  // that are not asked through this service are not asked either.
  virtual bool IsUnattended() const { return false; }
};

// Stands in while the terminal ends unattended: nothing is shown and
// nothing waits. Each message and question goes to the log and to the
// standard error (the log may be on the full disk that failed a save);
// questions are answered No, file questions cancelled.
class CUnattendedPrompts : public CPromptService {
 public:
  void ShowMessage(QWidget* parent, const QString& text, EPromptIcon icon) override;
  bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) override;
  QStringList AskFiles(QWidget* parent, const CFileQuestion& question) override;
  bool IsUnattended() const override { return true; }

 private:
  static void Record(const QString& text);
};

// The installed service, or the one that shows message boxes.
CPromptService& GetPromptService();
// Borrowed; null puts the message boxes back. Returns the one installed
// before (null: the message boxes).
CPromptService* SetPromptService(CPromptService* service);

// Forgets the folders the file dialogs remember (the last one visited and
// their history) that lie inside `folder`, so the program's dialogs start
// where they are told to and offer none of its own folders.
void ForgetDialogFolders(const QString& folder);
