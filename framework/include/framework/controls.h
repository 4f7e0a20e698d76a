// Wrappers of the platform's standard controls. They add nothing to CWnd:
// bind one to a control of a dialog with DDX_Control or SubclassDlgItem.
#pragma once

#include "framework/wnd.h"

class CEdit : public CWnd {};

class CStatic : public CWnd {};
