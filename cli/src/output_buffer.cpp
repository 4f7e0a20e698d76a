#include "output_buffer.h"

#include <algorithm>

namespace stakecalc {

void OutputBuffer::AppendLong(std::string_view text) {
    while (!text.empty()) {
        if (m_used == m_capacity) WriteOut();
        const std::size_t part = std::min(text.size(), m_capacity - m_used);
        std::memcpy(m_buffer.get() + m_used, text.data(), part);
        m_used += part;
        text.remove_prefix(part);
    }
}

void OutputBuffer::WriteOut() {
    // After a failure the bytes are dropped: the run ends at its next check.
    if (m_used > 0 && m_cause == 0) m_cause = m_sink.Write(m_buffer.get(), m_used);
    m_used = 0;
}

}  // namespace stakecalc
