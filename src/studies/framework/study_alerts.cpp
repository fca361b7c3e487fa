#include "studies/framework/study.h"

void CStudy::SetMinderList(CStudyMinderList&& list) {
  m_minderItems = std::move(list);
  list.clear();
}

void CStudy::SetNoticeTarget(void* owner, uintptr_t tag) {
  if (m_pNoticeDlg) m_pNoticeDlg->SetOwner(owner, tag);
}

void CStudy::ShowMinderNotice(const std::string& text) {
  if (!m_popupNotice || m_minderItems.empty() || !m_pNoticeDlg) return;
  if (!m_pNoticeDlg->IsCreated()) {
    m_pNoticeDlg->Create();
    m_pNoticeDlg->SetShowOnNext(true);
    m_pNoticeDlg->Show();
  } else if (!m_pNoticeDlg->IsVisible()) {
    m_pNoticeDlg->SetShowOnNext(true);
    m_pNoticeDlg->Show();
  }
  m_pNoticeDlg->SetMessage(text);
}

void CStudy::PlayMinderSound() {
  if (!m_soundAlarm) return;
  if (CStudyWindows* windows = GetStudyWindows()) windows->PlayMinderSound();
}

// PLACEHOLDER (helper "draw" replaces it): checks the alert items.
void CStudy::CheckMinder() {}
