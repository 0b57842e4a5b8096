#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

namespace navoket::fuzz {

// Takes the parts of one fuzz input in order: single bytes for switches and
// small numbers first, then texts that each end at a zero byte, and last the
// rest of the input as bytes (which may hold zero bytes). Seeds are written in
// the same layout. A part asked for after the end is empty or 0.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : m_data(reinterpret_cast<const char*>(data)), m_size(size) {}

    std::uint8_t byte() { return m_at < m_size ? static_cast<std::uint8_t>(m_data[m_at++]) : 0; }

    bool flag() { return (byte() & 1) != 0; }

    // A signed 16-bit number (little-endian); -32768 and 32767 stand for
    // INT_MIN and INT_MAX, so that the extremes are reached too.
    int position() {
        const auto low = byte();
        const auto value = static_cast<std::int16_t>(low | byte() << 8);
        if (value == INT16_MIN) {
            return INT_MIN;
        }
        return value == INT16_MAX ? INT_MAX : value;
    }

    // The bytes up to the next zero byte, which is consumed; the rest of the
    // input when there is none.
    std::string text() {
        const std::size_t from = m_at;
        while (m_at < m_size && m_data[m_at] != '\0') {
            ++m_at;
        }
        std::string piece(m_data + from, m_at - from);
        if (m_at < m_size) {
            ++m_at;
        }
        return piece;
    }

    std::string rest() {
        std::string piece(m_data + m_at, m_size - m_at);
        m_at = m_size;
        return piece;
    }

private:
    const char* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

}  // namespace navoket::fuzz
