#pragma once

#include "files/FileReplacement.h"

#include <array>
#include <streambuf>

// A stream buffer that hands what is written to a content sink in pieces of 64 KiB, so that
// many small writes cost few system calls. flush() (or sync) hands over the rest.
class SinkBuffer : public std::streambuf
{
public:
    explicit SinkBuffer(const ContentSink& sink)
        : sink_(sink)
    {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

    SinkBuffer(const SinkBuffer&) = delete;
    SinkBuffer& operator=(const SinkBuffer&) = delete;

protected:
    int_type overflow(int_type ch) override
    {
        handOver();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }

    int sync() override
    {
        handOver();
        return 0;
    }

private:
    void handOver()
    {
        const auto size = static_cast<std::size_t>(pptr() - pbase());
        if (size > 0) {
            sink_(reinterpret_cast<const unsigned char*>(pbase()), size);
        }
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

    const ContentSink& sink_;
    std::array<char, 65536> buffer_ {};
};
