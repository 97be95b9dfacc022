#pragma once

#include <cstdint>
#include <streambuf>

// A stream buffer that throws away what is written and counts the bytes, so a streaming
// writer can tell the size of its output before it writes it.
class ByteCountBuffer : public std::streambuf
{
public:
    std::uint64_t count() const { return count_; }

protected:
    int_type overflow(int_type ch) override
    {
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            ++count_;
        }
        return traits_type::not_eof(ch);
    }

    std::streamsize xsputn(const char_type*, std::streamsize n) override
    {
        count_ += static_cast<std::uint64_t>(n);
        return n;
    }

private:
    std::uint64_t count_ = 0;
};
