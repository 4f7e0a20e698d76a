#include "memory_form_view.h"

#include <algorithm>

namespace stakecalc {

namespace {

bool IsInputBox(BoxId box) {
    return box == IDC_AMOUNT ||
           std::find(DIVIDEND_BOXES.begin(), DIVIDEND_BOXES.end(), box) != DIVIDEND_BOXES.end();
}

}  // namespace

void MemoryFormView::SetBoxText(BoxId box, const std::string& text) {
    m_texts[box] = text;
    m_writes.emplace_back(box, text);
    // As a single-line edit box does: the change is reported inside the write.
    if (m_form != nullptr && IsInputBox(box)) m_form->OnTextChanged(box);
}

std::string MemoryFormView::GetBoxText(BoxId box) {
    const auto found = m_texts.find(box);
    return found == m_texts.end() ? std::string() : found->second;
}

}  // namespace stakecalc
