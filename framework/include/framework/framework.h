// The whole framework layer.
#pragma once

#include "framework/afx_string.h"
#include "framework/app.h"
#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/gdi.h"
#include "framework/menu.h"
#include "framework/message_map.h"
#include "framework/platform.h"
#include "framework/wnd.h"
