// quellon::LayerIndex is the list of the entry names of a defaults profile, kept beside it so
// that a get passing the layer (the common case: the user's profile or a more important layer
// answers, or the layer lacks the entry) costs one hash lookup instead of a call into the
// component. It is exact only while the layer's model cannot change, that is until the layer is
// watched: Settings stops asking it then. It gives up (and answers "maybe" for every name) for a
// layer of more than maxEntries entries, so its memory stays small whatever the file. Built
// once, then only read: any thread may ask.
#pragma once

#include "quellon/settings/ProfileLayer.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

namespace quellon {

/// The entry names of one defaults profile.
class LayerIndex {
public:
    /// The most entries a layer may have for the index to list them.
    static constexpr std::size_t maxEntries = 65536;

    /// The names of layer's entries as its model holds them now.
    explicit LayerIndex(const ProfileLayer& layer);

    /// False when the layer surely lacks the entry; names are matched as the profile matches
    /// them.
    [[nodiscard]] bool mayHold(std::string_view section, std::string_view entry) const;

private:
    /// A section and an entry name, as the file spells them.
    struct Name {
        std::string section;
        std::string entry;
    };
    /// A section and an entry name to look up, blanks around them removed.
    struct NameView {
        std::string_view section;
        std::string_view entry;
    };
    /// The hash that names equal without regard to ASCII case share.
    struct Hash {
        using is_transparent = void;
        [[nodiscard]] std::size_t operator()(const NameView& name) const;
        [[nodiscard]] std::size_t operator()(const Name& name) const {
            return (*this)(NameView{name.section, name.entry});
        }
    };
    /// Equality without regard to ASCII case.
    struct Equal {
        using is_transparent = void;
        [[nodiscard]] bool operator()(const NameView& a, const NameView& b) const;
        [[nodiscard]] bool operator()(const Name& a, const Name& b) const {
            return (*this)(NameView{a.section, a.entry}, NameView{b.section, b.entry});
        }
        [[nodiscard]] bool operator()(const NameView& a, const Name& b) const {
            return (*this)(a, NameView{b.section, b.entry});
        }
        [[nodiscard]] bool operator()(const Name& a, const NameView& b) const {
            return (*this)(NameView{a.section, a.entry}, b);
        }
    };

    std::unordered_set<Name, Hash, Equal> names_;
    bool complete_ = true;
};

} // namespace quellon
