#pragma once

// What some standard libraries still lack of C++20 and of <charconv> (libc++ 13, Emscripten's,
// has no std::bit_cast, no make_unique_for_overwrite and no floating-point to_chars/from_chars),
// bridged in one place so that the core builds and writes the same text on every library.
// Where the library has them, these are the library's own; otherwise the bridge's, which give
// the same text: the shortest digits that read back as the value, correctly rounded digits for
// a precision, and correctly rounded reading (platform/FloatChars.cpp, tested against the
// library's own where it has them).

#include <bit>
#include <charconv>
#include <cstring>
#include <memory>
#include <system_error>
#include <type_traits>

namespace zoz {

template<class To, class From> constexpr To bit_cast(const From& from) noexcept
{
    static_assert(sizeof(To) == sizeof(From));
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    return __builtin_bit_cast(To, from);
#endif
}

// A single object whose bytes the caller writes before reading them (no zeroing).
template<class T> std::unique_ptr<T> make_unique_for_overwrite()
{
    static_assert(!std::is_array_v<T>);
#if defined(__cpp_lib_smart_ptr_for_overwrite)
    return std::make_unique_for_overwrite<T>();
#else
    return std::unique_ptr<T>(new T);
#endif
}

// The bridge's own conversions, built everywhere so that they are tested everywhere.
namespace float_chars {
std::to_chars_result shortest(char* first, char* last, double value);
std::to_chars_result shortest(char* first, char* last, double value, std::chars_format format);
std::to_chars_result precise(char* first, char* last, double value, std::chars_format format,
                             int precision);
std::from_chars_result read(const char* first, const char* last, double& value,
                            std::chars_format format);
} // namespace float_chars

#if defined(__cpp_lib_to_chars)
inline constexpr bool kLibraryFloatChars = true;
#else
inline constexpr bool kLibraryFloatChars = false;
#endif

// Shortest text that reads back as value, fixed or scientific, whichever is shorter.
inline std::to_chars_result to_chars(char* first, char* last, double value)
{
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value);
#else
    return float_chars::shortest(first, last, value);
#endif
}

inline std::to_chars_result to_chars(char* first, char* last, double value,
                                     std::chars_format format)
{
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value, format);
#else
    return float_chars::shortest(first, last, value, format);
#endif
}

inline std::to_chars_result to_chars(char* first, char* last, double value,
                                     std::chars_format format, int precision)
{
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value, format, precision);
#else
    return float_chars::precise(first, last, value, format, precision);
#endif
}

inline std::from_chars_result from_chars(const char* first, const char* last, double& value,
                                         std::chars_format format = std::chars_format::general)
{
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value, format);
#else
    return float_chars::read(first, last, value, format);
#endif
}

} // namespace zoz
