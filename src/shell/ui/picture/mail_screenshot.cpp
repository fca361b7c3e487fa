/*
 * Saves the active view as a PNG file with a caption stamped on it and, if the user agrees, starts
 * the mail program with the file. The work has two stages: OnMailScreenshotCommand asks for the
 * file name, and a single-shot timer later runs OnMailScreenshot, which takes the picture, writes
 * it and offers to mail it. The outcome is reported through pictureDone, which is not emitted when
 * the user cancels the file dialog or there is no view.
 */
#include "shell/ui/picture/mail_screenshot.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>
#include <cstdlib>
#include <ctime>

#include "platform/files.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/picture/mail_picture.h"
#include "shell/picture/png_file.h"
#include "store/common/exchange_clock.h"

CMailScreenshot::CMailScreenshot(QWidget* frame, std::unique_ptr<IMailPictureSource> source)
    : QObject(frame), m_pFrame(frame), m_source(std::move(source)) {
  // Starting the program goes through a function object, so it can be replaced. The default starts
  // it detached, and it keeps running after this program ends.
  m_start = [](const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
  };
  // getenv returns null when PATH is not set, and a std::string must not be made from null. The
  // search runs once, here; an empty result means that no mail program was found.
  const char* path = std::getenv("PATH");
  m_mailHandler = QString::fromStdString(FindMailHandler(path ? path : "").string());
}

void CMailScreenshot::OnMailScreenshotCommand() {
  // Asked for here only to refuse early, before the file dialog. The view that is pictured is
  // fetched again after the delay.
  QWidget* view = m_source ? m_source->ActiveView() : nullptr;
  if (!view) {
    GetPromptService().ShowMessage(m_pFrame, QStringLiteral("Can NOT get view!"), EPromptIcon::kError);
    return;
  }
  const std::string tab = m_source ? m_source->TabName() : std::string();
  const QString folder = QString::fromStdString(GetProgramFolder().string());
  CFileQuestion question;
  question.kind = CFileQuestion::kSave;
  question.folder = folder;
  question.fileName = UiText(PictureFileName(tab));
  question.filters = QStringList{QStringLiteral("PNG Files (*.PNG)")};
  question.defaultSuffix = QStringLiteral("PNG");
  const QStringList chosen = GetPromptService().AskFiles(m_pFrame, question);
  if (chosen.isEmpty()) return;
  const QString path = chosen.front();
  const QString name = QFileInfo(path).fileName();
  // Once the dialog has gone and the frame has repainted.
  QTimer::singleShot(m_delayMs, this, [this, path, name] { OnMailScreenshot(path, name); });
}

void CMailScreenshot::OnMailScreenshot(const QString& path, const QString& attachmentName) {
  if (path.isEmpty() || attachmentName.isEmpty()) return;
  if (m_pFrame) m_pFrame->repaint();
  // The active view may have changed or closed since the command, so no pointer is kept across the
  // delay.
  QWidget* view = m_source ? m_source->ActiveView() : nullptr;
  if (!view) {
    GetPromptService().ShowMessage(m_pFrame, QStringLiteral("Can NOT get view!"), EPromptIcon::kError);
    return;
  }
  // Fixes the layout to four bytes a pixel, red first, whatever format the grab had; the PNG
  // writer gets the raw bytes.
  QImage picture = view->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
  bool saved = false;
  if (!picture.isNull()) {
    {
      // The inner block ends the painter before the pixels are read for the file.
      QPainter painter(&picture);
      const std::time_t now = ExchangeNowTime();
      std::tm local{};
      localtime_r(&now, &local);
      const QString caption = QString::fromStdString(PictureCaption(kPictureAddress, local));
      const QFontMetrics metrics(painter.font());
      // Leaves one row of pixels free below the text: with a picture 600 high and a font height of
      // 15, y is 584 and the box covers rows 584 to 598.
      const int y = picture.height() - metrics.height() - 1;
      const QRect box(0, y, metrics.horizontalAdvance(caption), metrics.height());
      // Opaque, so the stamp reads on any page.
      painter.fillRect(box, Qt::white);
      painter.setPen(Qt::black);
      painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, caption);
    }
    std::string error;
    saved = WritePngFile(path.toStdString(), picture.width(), picture.height(), picture.constBits(),
                         static_cast<size_t>(picture.bytesPerLine()), error);
    if (!saved)
      GetPromptService().ShowMessage(m_pFrame, path + QStringLiteral(": ") + QString::fromStdString(error),
                                     EPromptIcon::kError);
  }
  bool mailed = false;
  // A picture that was not written is never offered as an attachment.
  if (saved &&
      GetPromptService().AskYesNo(m_pFrame, QStringLiteral("Corvanti"), UiText(MailQuestionText(GetUiLanguage())))) {
    // Checked only after the user has said yes, so a missing mail program is no trouble to someone
    // who just wants the file.
    if (m_mailHandler.isEmpty()) {
      GetPromptService().ShowMessage(m_pFrame, UiText(NoMailProgramText(GetUiLanguage())), EPromptIcon::kError);
    } else {
      QStringList arguments;
      for (const std::string& argument : MailHandlerArguments(path.toStdString()))
        arguments << QString::fromStdString(argument);
      // True means that the program was started, not that a message was sent.
      mailed = m_start(m_mailHandler, arguments);
    }
  }
  // Also emitted when the picture was empty or could not be written, with saved false.
  emit pictureDone(path, saved, mailed);
}
