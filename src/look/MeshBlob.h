#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

#include "look/RGBAColor.h"

namespace pelmora {

// One soft radial blob of a mesh backdrop: its centre colour fades to alpha 0 at the radius.
// x and y are fractions of the backdrop's width and height, y from the top edge; the radius
// is a fraction of the backdrop's side. No range is enforced.
struct MeshBlob {
    RGBAColor color;
    double x = 0;
    double y = 0;
    double radius = 0;

    bool operator==(const MeshBlob&) const = default;
};

// The blob list of a mesh backdrop: immutable once built and shared by every copy, so
// copying a backdrop never copies blobs, and two lists that share storage are equal at once.
class MeshBlobs {
public:
    MeshBlobs() = default;
    MeshBlobs(std::vector<MeshBlob> blobs)
        : blobs_(std::make_shared<const std::vector<MeshBlob>>(std::move(blobs))) {}
    MeshBlobs(std::initializer_list<MeshBlob> blobs) : MeshBlobs(std::vector<MeshBlob>(blobs)) {}

    std::size_t size() const { return blobs_ ? blobs_->size() : 0; }
    bool empty() const { return size() == 0; }
    const MeshBlob& operator[](std::size_t i) const { return (*blobs_)[i]; }
    const MeshBlob* begin() const { return blobs_ ? blobs_->data() : nullptr; }
    const MeshBlob* end() const { return begin() + size(); }

    // True when both share one storage, without looking at the blobs.
    bool sharesStorageWith(const MeshBlobs& other) const { return blobs_ == other.blobs_; }

    friend bool operator==(const MeshBlobs& a, const MeshBlobs& b) {
        if (a.sharesStorageWith(b)) return true;
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!(a[i] == b[i])) return false;
        }
        return true;
    }

private:
    std::shared_ptr<const std::vector<MeshBlob>> blobs_;
};

}  // namespace pelmora
