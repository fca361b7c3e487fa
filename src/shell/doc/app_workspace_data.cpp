/*
 * Creates one object on first use and returns it to every caller.
 */
#include "shell/doc/app_workspace_data.h"

CAppWorkspaceData& GetAppWorkspaceData() {
  static CAppWorkspaceData data;
  return data;
}
