// The window gadgets without a window of their own, painted by the page on
// its own surface: lines, page boxes, text cells, boxes and pictures. Each
// keeps its settings as named properties and caches what it draws with;
// InitProperties refreshes the caches. Their property dialogs belong to the
// window layer: the owning page runs them.
#pragma once

#include <string>
#include <vector>

#include "pages/fullpage/gadget_props.h"

class CLineGadget : public CGadgetProperties {
 public:
  CLineGadget();
  int GetKind() const override { return kWindowGadgetLine; }
  int EditProperties() override;
  void InitProperties() override;
  void Draw(CGadgetDC& dc) override;
  void Serialize(CArchive& ar) override;

  int32_t m_penStyle = 0;
  int32_t m_penWidth = 1;
};

class CPageGadget : public CGadgetProperties {
 public:
  // What an edit-mode page shows in place of the value: how much fits.
  static constexpr const char* kSampleText = "Page-6789012345678901234567890";

  CPageGadget();
  int GetKind() const override { return kWindowGadgetPage; }
  int EditProperties() override;
  void InitProperties() override;
  void Draw(CGadgetDC& dc) override;
  void Serialize(CArchive& ar) override;

  int32_t m_labelOffset = 0;
  int32_t m_showBorder = 1;
};

class CTextGadget : public CGadgetProperties {
 public:
  CTextGadget();
  int GetKind() const override { return kWindowGadgetText; }
  int EditProperties() override;
  void InitProperties() override;
  void Draw(CGadgetDC& dc) override;
  void Serialize(CArchive& ar) override;

  int32_t m_showBorder = 1;
};

class CBoxGadget : public CGadgetProperties {
 public:
  CBoxGadget();
  int GetKind() const override { return kWindowGadgetBox; }
  int EditProperties() override;
  void InitProperties() override;
  void Draw(CGadgetDC& dc) override;
  void Serialize(CArchive& ar) override;

  int32_t m_hatchStyle = -1;
  int32_t m_rounded = 0;
  int32_t m_cornerPixels = 4;
};

class CBitmapGadget : public CGadgetProperties {
 public:
  CBitmapGadget();
  int GetKind() const override { return kWindowGadgetBitmap; }
  int EditProperties() override;
  void InitProperties() override;
  void Draw(CGadgetDC& dc) override;
  void Place(CGadgetHost* view, const CGadgetRect& designRect) override;
  void MoveTo(const CGadgetRect& deviceRect) override;
  void Serialize(CArchive& ar) override;

  // Loads the picture unless `file` is the name loaded last (the name is
  // kept before the attempt, so a failing file is not tried again until the
  // name changes). A bare name is looked up in the program folder. False,
  // with `error`, when the file gave no picture.
  bool LoadBitmapFile(const std::string& file, std::string* error = nullptr);
  bool HasPicture() const { return !m_picture.empty(); }
  const CGadgetRect& GetPictureRect() const { return m_pictureRect; }
  const CGadgetRect& GetLabelRect() const { return m_labelRect; }
  // Why the last load gave no picture (empty when it gave one).
  const std::string& GetLoadError() const { return m_loadError; }

  int32_t m_labelOffset = 0;
  int32_t m_showBorder = 1;
  int32_t m_autoResize = 1;

 private:
  CGadgetRect m_pictureRect;
  CGadgetRect m_labelRect;
  std::string m_loadedFile;
  std::string m_loadError;
  std::vector<uint8_t> m_picture;
};

// The dialog of the gadget's kind, run by its page: 1 when it was shown.
int RunGadgetPropertyEditor(CGadgetProperties& gadget);
