#pragma once

#include <array>

namespace EqBands
{
// The filter type of an EQ band. The numbers are those of a band's type setting (its choice
// index), which the framework's parameters and the saved states hold.
enum class Type
{
    highPass = 0,
    lowShelf = 1,
    peak = 2,
    highShelf = 3,
    lowPass = 4
};

inline constexpr int numTypes = 5;

// Every type, in the order of their numbers.
inline constexpr std::array<Type, numTypes> allTypes{ Type::highPass, Type::lowShelf, Type::peak, Type::highShelf,
                                                      Type::lowPass };

// The type a setting's number names; any number outside the list is a Peak.
constexpr Type typeFromIndex (int index) noexcept
{
    return index >= 0 && index < numTypes ? static_cast<Type> (index) : Type::peak;
}

constexpr int indexOf (Type type) noexcept { return static_cast<int> (type); }
} // namespace EqBands
