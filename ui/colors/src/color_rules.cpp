/*
 * Filters a request by kind, then looks the control up by id; the pointer returned refers to a
 * constant rule, so the caller must not free it.
 */
#include "stakecalc/color_rules.h"

namespace stakecalc {

const ColorRule* FindColorRule(int controlId, unsigned ctlColorKind) noexcept {
    if (ctlColorKind != COLOR_REQUEST_MSGBOX && ctlColorKind != COLOR_REQUEST_EDIT &&
        ctlColorKind != COLOR_REQUEST_STATIC) {
        return nullptr;
    }
    if (controlId == IDC_TOTAL_OUTLAY) return &TOTAL_OUTLAY_RULE;
    for (const ColumnLook& look : COLUMN_LOOKS) {
        for (BoxId box : look.column->boxes) {
            if (box == controlId) return &look.boxes;
        }
    }
    return nullptr;
}

}  // namespace stakecalc
