// The fields of a saved state (VBE 4F04h): for each, its place in the state
// buffer, where it lives in the machine and how it is kept, so that saving
// and restoring walk one description and a new field is one line of it.
//
//   constexpr StateField<VgaDac::State> kDacFields[] = {
//       field<&VgaDac::State::width>(0),
//       field<&VgaDac::State::writeComponent>(4, 2),  // at most 2
//   };
//   saveFields(kDacFields, state, section);
//   if (!loadFields(kDacFields, section, state)) ...  // a byte past its limit
#pragma once

#include <cstdint>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "base/little_endian.h"

namespace quorvan::emulated {

// How a field is kept in the buffer: its bytes as they are, a flag as 0 or 1
// (any other byte restores as set), a little-endian word or doubleword.
enum class FieldCoding : uint8_t { Bytes, Flag, Word, Dword };

template <typename Section>
struct StateField {
    uint16_t offset;  // in the section
    uint16_t size;    // bytes in the buffer
    FieldCoding coding;
    uint8_t limit;  // a one-byte field above this is refused on restore
    void* (*locate)(Section& section);
};

namespace state_fields {

template <typename T>
constexpr FieldCoding codingOf() {
    if constexpr (std::is_same_v<T, bool>) return FieldCoding::Flag;
    else if constexpr (std::is_same_v<T, uint16_t>) return FieldCoding::Word;
    else if constexpr (std::is_same_v<T, uint32_t>) return FieldCoding::Dword;
    else {
        // A byte, or an array of bytes or of byte structs: kept as it is.
        static_assert(alignof(T) == 1 && std::has_unique_object_representations_v<T>, "no coding for this type");
        return FieldCoding::Bytes;
    }
}

template <typename>
struct MemberOf;
template <typename Class, typename Type>
struct MemberOf<Type Class::*> {
    using Owner = Class;
    using Value = Type;
};

}  // namespace state_fields

// The member `Member` of the section, at `offset`.
template <auto Member>
constexpr auto field(uint16_t offset, uint8_t limit = 0xFF) {
    using M = state_fields::MemberOf<decltype(Member)>;
    using Section = typename M::Owner;
    return StateField<Section>{offset, static_cast<uint16_t>(sizeof(typename M::Value)),
                               state_fields::codingOf<typename M::Value>(), limit,
                               [](Section& s) -> void* { return &(s.*Member); }};
}

// The member `Member` of the section's part `Part`, at `offset`.
template <auto Part, auto Member>
constexpr auto field(uint16_t offset, uint8_t limit = 0xFF) {
    using P = state_fields::MemberOf<decltype(Part)>;
    using M = state_fields::MemberOf<decltype(Member)>;
    using Section = typename P::Owner;
    return StateField<Section>{offset, static_cast<uint16_t>(sizeof(typename M::Value)),
                               state_fields::codingOf<typename M::Value>(), limit,
                               [](Section& s) -> void* { return &((s.*Part).*Member); }};
}

// Whether every field lies inside a section of `size` bytes and no two share
// a byte.
template <typename Section, size_t N>
constexpr bool fieldsFit(const StateField<Section> (&fields)[N], uint32_t size) {
    for (size_t i = 0; i < N; ++i) {
        const uint32_t begin = fields[i].offset, end = begin + fields[i].size;
        if (end > size) return false;
        for (size_t k = 0; k < i; ++k) {
            if (begin < uint32_t{fields[k].offset} + fields[k].size && fields[k].offset < end) return false;
        }
    }
    return true;
}

// Writes the fields of `from` into `section`. The bytes between them are left
// as they are.
template <typename Section, size_t N>
void saveFields(const StateField<Section> (&fields)[N], Section& from, uint8_t* section) {
    for (const StateField<Section>& f : fields) {
        const void* value = f.locate(from);
        uint8_t* at = section + f.offset;
        switch (f.coding) {
            case FieldCoding::Bytes: std::memmove(at, value, f.size); break;
            case FieldCoding::Flag: *at = *static_cast<const bool*>(value) ? 1 : 0; break;
            case FieldCoding::Word: storeLe16(at, *static_cast<const uint16_t*>(value)); break;
            case FieldCoding::Dword: storeLe32(at, *static_cast<const uint32_t*>(value)); break;
        }
    }
}

// Reads the fields of `section` into `to`; false, with `to` partly filled,
// when a one-byte field is above its limit.
template <typename Section, size_t N>
bool loadFields(const StateField<Section> (&fields)[N], const uint8_t* section, Section& to) {
    for (const StateField<Section>& f : fields) {
        const uint8_t* at = section + f.offset;
        if (f.size == 1 && *at > f.limit) return false;
        void* value = f.locate(to);
        switch (f.coding) {
            case FieldCoding::Bytes: std::memmove(value, at, f.size); break;
            case FieldCoding::Flag: *static_cast<bool*>(value) = *at != 0; break;
            case FieldCoding::Word: *static_cast<uint16_t*>(value) = loadLe16(at); break;
            case FieldCoding::Dword: *static_cast<uint32_t*>(value) = loadLe32(at); break;
        }
    }
    return true;
}

}  // namespace quorvan::emulated
