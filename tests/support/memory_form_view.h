// A view of the form with no window: 27 texts and a log of what was shown.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "stakecalc/stake_form.h"

namespace stakecalc {

class MemoryFormView final : public StakeFormView {
public:
    // The form whose OnTextChanged hears of every write into an input box.
    void Attach(StakeForm& form) noexcept { m_form = &form; }

    void SetBoxText(BoxId box, const std::string& text) override;
    std::string GetBoxText(BoxId box) override;
    void ShowMessage(const std::string& text) override { m_messages.push_back(text); }

    // Stands for the user typing: the text changes and the form hears of it.
    void Type(BoxId box, const std::string& text) { SetBoxText(box, text); }

    const std::vector<std::string>& Messages() const noexcept { return m_messages; }
    const std::vector<std::pair<BoxId, std::string>>& Writes() const noexcept { return m_writes; }
    void ClearLogs() noexcept {
        m_messages.clear();
        m_writes.clear();
    }

private:
    StakeForm* m_form = nullptr;
    std::map<BoxId, std::string> m_texts;
    std::vector<std::string> m_messages;
    std::vector<std::pair<BoxId, std::string>> m_writes;
};

}  // namespace stakecalc
