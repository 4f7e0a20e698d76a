/*
 * Holds the root message map, which links to no other and has only a blank entry, and runs the
 * command handler whose id and code both match, returning FALSE when none does.
 */
#include "framework/message_map.h"

const afx::MessageMap& CCmdTarget::GetThisMessageMap() {
    static const afx::MessageEntry entries[] = {afx::MessageEntry{}};
    static const afx::MessageMap map{nullptr, entries};
    return map;
}

const afx::MessageMap& CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT id, UINT code) {
    const auto* entry = afx::FindEntry<afx::CommandEntry>(
        GetMessageMap(), [&](const afx::CommandEntry& e) { return e.id == id && e.code == code; });
    if (entry == nullptr) return FALSE;
    (this->*entry->handler)();
    return TRUE;
}
