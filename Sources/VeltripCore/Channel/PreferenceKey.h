#pragma once

#include "VeltripCore/Destinations/OpenAppAvailability.h"
#include "VeltripCore/Shelf/ShelfDockGeometry.h"

#include "VeltripPlatform/DefaultsSuite.h"

#include <optional>
#include <string>

namespace veltrip {

// One setting of a defaults suite, declared once: its key, its type and the value it reads as when
// the key holds nothing. How a type is stored is written once per type below.
template <typename T> struct PreferenceKey {
    const char* name;
    T absent;

    T read(const DefaultsSuite& suite) const;
    // Writes the value; the suite reaches its file at once. The suite's answer is not acted on: a
    // setting that could not be stored reads as before, which is all a reader can be told.
    void write(DefaultsSuite& suite, const T& value) const;
    void remove(DefaultsSuite& suite) const;
};

// A Bool: its Bool reading when the key holds anything (a number counts as non-zero), else `absent`.
template <> bool PreferenceKey<bool>::read(const DefaultsSuite& suite) const;
template <> void PreferenceKey<bool>::write(DefaultsSuite& suite, const bool& value) const;

// A number (an integer read as a Double); another kind of value reads as 0.
template <>
std::optional<double> PreferenceKey<std::optional<double>>::read(const DefaultsSuite& suite) const;

// A text; another kind of value reads as none.
template <>
std::optional<std::string> PreferenceKey<std::optional<std::string>>::read(const DefaultsSuite& suite) const;

// The Shelf position as its text; any other text reads as `absent`.
template <>
ShelfDockGeometry::Position
PreferenceKey<ShelfDockGeometry::Position>::read(const DefaultsSuite& suite) const;
template <>
void PreferenceKey<ShelfDockGeometry::Position>::write(DefaultsSuite& suite,
                                                       const ShelfDockGeometry::Position& value) const;

// The open-in availability as the data of its JSON form; data that does not decode reads as none,
// and writing none removes the key.
template <>
std::optional<OpenAppAvailability>
PreferenceKey<std::optional<OpenAppAvailability>>::read(const DefaultsSuite& suite) const;
template <>
void PreferenceKey<std::optional<OpenAppAvailability>>::write(
    DefaultsSuite& suite, const std::optional<OpenAppAvailability>& value) const;

template <typename T> void PreferenceKey<T>::remove(DefaultsSuite& suite) const {
    suite.remove(name);
}

} // namespace veltrip
