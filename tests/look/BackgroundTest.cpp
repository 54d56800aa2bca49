/*
 * Checks the Background value type: its transparent default, the shared standard grey gradient,
 * the single colour each kind reduces to, equality by kind and payload, blob lists that copies
 * share, and hue rotation of every colour stop. The tests are table-driven; NaN values are used to
 * show where equality comes from comparing storage and where it comes from comparing values.
 */
#include "look/Background.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace pelmora {
namespace {

// A NaN never equals itself, so putting it into a payload shows whether equality compares values
// or relies on shared storage.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

const RGBAColor red{1, 0, 0, 1};
const RGBAColor blue{0, 0, 1, 1};
const RGBAColor black{0, 0, 0, 1};
const RGBAColor white{1, 1, 1, 1};

TEST(Background, StandardIsTheGreyGradient) {
    const Background& standard = Background::standard();
    EXPECT_EQ(&standard, &Background::standard());
    // The standard stops are 124,128,138 and 94,98,107 on the 0–255 scale.
    RGBAColor from{124 / 255.0, 128 / 255.0, 138 / 255.0, 1};
    RGBAColor to{94 / 255.0, 98 / 255.0, 107 / 255.0, 1};
    EXPECT_EQ(standard, Background::linearGradient(from, to, 135));
    // Changing the angle by one degree, or swapping the two stops, makes the background unequal to
    // the standard.
    EXPECT_NE(standard, Background::linearGradient(from, to, 134));
    EXPECT_NE(standard, Background::linearGradient(to, from, 135));
}

TEST(Background, DefaultIsTransparent) {
    EXPECT_EQ(Background().kind(), Background::Kind::transparent);
    EXPECT_EQ(Background(), Background::transparent());
}

TEST(Background, RepresentativeColorByCase) {
    struct Case { Background background; std::optional<RGBAColor> color; };
    // Worked cases: a gradient averages its two stops, so red and blue give 0.5, 0, 0.5, and red
    // fading to clear gives alpha (1 + 0) / 2 = 0.5. A mesh ignores blob positions; black with two
    // white blobs gives 0 / 4 + 1 / 4 + 1 / 2 = 0.75. A mesh with no blobs gives its base, and a
    // transparent background gives no colour.
    const Case cases[] = {
        {Background::solid({0.2, 0.4, 0.6, 0.8}), RGBAColor{0.2, 0.4, 0.6, 0.8}},
        {Background::linearGradient(red, blue, 90), RGBAColor{0.5, 0, 0.5, 1}},
        {Background::linearGradient(red, {1, 0, 0, 0}, 0), RGBAColor{1, 0, 0, 0.5}},
        {Background::mesh(black, {{white, 0.1, 0.2, 0.5}, {white, 0.9, 0.8, 0.3}}),
         RGBAColor{0.75, 0.75, 0.75, 1}},
        {Background::mesh(white, {{black, 0, 0, 1}, {black, 1, 1, 1}}),
         RGBAColor{0.25, 0.25, 0.25, 1}},
        // Later blobs weigh more: base / 4 + first / 4 + second / 2.
        {Background::mesh(black, {{red, 0, 0, 1}, {blue, 0, 0, 1}}), RGBAColor{0.25, 0, 0.5, 1}},
        {Background::mesh({0.3, 0.3, 0.3, 0.4}, {}), RGBAColor{0.3, 0.3, 0.3, 0.4}},
        {Background::transparent(), std::nullopt},
    };
    for (const auto& c : cases) {
        // The kind is cast to int so that a failing case can be streamed into the message.
        EXPECT_EQ(c.background.representativeColor(), c.color) << int(c.background.kind());
    }
}

TEST(Background, EqualityComparesCaseAndPayload) {
    const MeshBlob a{red, 0.1, 0.2, 0.3};
    const MeshBlob b{blue, 0.4, 0.5, 0.6};
    struct Case { Background left, right; bool equal; };
    // The -0.0 case is equal because IEEE comparison treats it as 0; the NaN angle case is unequal
    // even to an identical build, which shows that payload fields are compared with ==.
    const Case cases[] = {
        {Background::solid(red), Background::solid(red), true},
        {Background::solid(red), Background::solid(blue), false},
        {Background::solid(red), Background::linearGradient(red, red, 0), false},
        {Background::mesh(black, {a, b}), Background::mesh(black, {a, b}), true},
        {Background::mesh(black, {a, b}), Background::mesh(black, {b, a}), false},
        {Background::mesh(black, {a, b}), Background::mesh(black, {a, b, b}), false},
        {Background::mesh(black, {a}), Background::mesh(white, {a}), false},
        {Background::mesh(black, {}), Background::mesh(black, {}), true},
        {Background::mesh(black, {}), Background::solid(black), false},
        {Background::transparent(), Background::transparent(), true},
        {Background::solid({0, 0, 0, 1}), Background::solid({-0.0, 0, 0, 1}), true},
        {Background::linearGradient(red, blue, nan), Background::linearGradient(red, blue, nan), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.left == c.right, c.equal) << int(c.left.kind()) << " vs " << int(c.right.kind());
        EXPECT_EQ(c.left != c.right, !c.equal);
    }
}

TEST(Background, CopiesShareTheBlobList) {
    // The blob's NaN colour means a field-by-field comparison could never report equal, so the
    // equality check below can only pass through shared storage.
    Background mesh = Background::mesh(black, {{{nan, 0, 0, 1}, 0.5, 0.5, 0.5}});
    Background copy = mesh;
    // A copy points at the same blob element, as the address comparison on the next line confirms.
    ASSERT_TRUE(copy.asMesh()->blobs.sharesStorageWith(mesh.asMesh()->blobs));
    EXPECT_EQ(&copy.asMesh()->blobs[0], &mesh.asMesh()->blobs[0]);
    // Shared storage is equal without looking at the (NaN) blobs; a rebuilt list is not.
    EXPECT_EQ(copy, mesh);
    EXPECT_NE(Background::mesh(black, {{{nan, 0, 0, 1}, 0.5, 0.5, 0.5}}), mesh);
}

TEST(Background, HueRotationTurnsEveryColourAndKeepsTheRest) {
    const RGBAColor grey{0.5, 0.5, 0.5, 1};
    const RGBAColor translucentRed{1, 0, 0, 0.25};
    // From 10 to 70 is a turn of 60.
    Background gradient = Background::linearGradient(translucentRed, grey, 135).hueRotated(10, 70);
    ASSERT_TRUE(gradient.asLinearGradient());
    EXPECT_EQ(gradient.asLinearGradient()->from, translucentRed.hueRotated(60));
    EXPECT_EQ(gradient.asLinearGradient()->to, grey);   // a grey stop stays grey
    EXPECT_EQ(gradient.asLinearGradient()->angle, 135);

    // Here 170 − 200 gives a turn of −30 degrees.
    EXPECT_EQ(Background::solid(blue).hueRotated(200, 170), Background::solid(blue.hueRotated(-30)));

    // Blob positions outside 0..1 are carried through unchanged; rotation only touches colours.
    const MeshBlob first{translucentRed, 1.02, -0.1, 0.7};
    const MeshBlob second{{0.1, 0.6, 0.9, 0.6}, 0.2, 0.3, 0.4};
    Background mesh = Background::mesh(blue, {first, second}).hueRotated(0, 45);
    ASSERT_TRUE(mesh.asMesh());
    EXPECT_EQ(mesh.asMesh()->base, blue.hueRotated(45));
    ASSERT_EQ(mesh.asMesh()->blobs.size(), 2u);
    const MeshBlob expected[] = {{translucentRed.hueRotated(45), 1.02, -0.1, 0.7},
                                 {second.color.hueRotated(45), 0.2, 0.3, 0.4}};
    EXPECT_EQ(mesh.asMesh()->blobs[0], expected[0]);
    EXPECT_EQ(mesh.asMesh()->blobs[1], expected[1]);
    // Rotation keeps alpha; only the hue of the translucent red changes.
    EXPECT_EQ(mesh.asMesh()->blobs[0].color.alpha, 0.25);
    EXPECT_NE(mesh.asMesh()->blobs[0].color, translucentRed);

    // Rotating a mesh with no blobs still gives a mesh with no blobs.
    EXPECT_TRUE(Background::mesh(blue, {}).hueRotated(0, 45).asMesh()->blobs.empty());
}

// If either hue is NaN or infinite, the background comes back equal to the input, and for a mesh
// it keeps sharing the same blob storage.
TEST(Background, HueRotationWithoutFiniteHuesChangesNothing) {
    const Background solid = Background::solid(red);
    EXPECT_EQ(solid.hueRotated(nan, 30), solid);
    EXPECT_EQ(solid.hueRotated(30, nan), solid);
    EXPECT_EQ(solid.hueRotated(0, std::numeric_limits<double>::infinity()), solid);
    EXPECT_EQ(Background::transparent().hueRotated(0, 90), Background::transparent());
    const Background mesh = Background::mesh(red, {{blue, 0, 0, 1}});
    EXPECT_TRUE(mesh.hueRotated(nan, 0).asMesh()->blobs.sharesStorageWith(mesh.asMesh()->blobs));
}

}  // namespace
}  // namespace pelmora
