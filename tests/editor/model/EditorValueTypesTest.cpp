/*
 * Tests the plain value types of the editor. Equality of EditorPins and EditorSnapshot takes every
 * field into account. Tools, tips and export formats are built from a raw name only on an exact,
 * case-sensitive match, and every listed value round-trips through its raw name.
 */
#include <gtest/gtest.h>

#include "editor/model/EditorPins.h"
#include "editor/model/EditorSnapshot.h"
#include "editor/model/EditorTip.h"
#include "editor/model/EditorTool.h"
#include "export/ExportFormat.h"

namespace pelmora {
namespace {

TEST(EditorValueTypes, PinsThatDifferOnlyInMirroringAreNotEqual) {
    EditorPins a;
    EditorPins b;
    b.anglesMirrored = true;
    EXPECT_NE(a, b);
    // Default-made pins compare equal.
    EXPECT_EQ(a, EditorPins{});
}

TEST(EditorValueTypes, SnapshotsWithEqualSettingsAndDifferentPinsAreNotEqual) {
    EditorSnapshot a;
    EditorSnapshot b;
    b.pins.backgroundPinned = true;
    EXPECT_NE(a, b);
}

TEST(EditorValueTypes, ToolsAndTipsAreMadeOnlyFromTheirExactNames) {
    EXPECT_FALSE(editorToolFromRaw("colour"));
    EXPECT_FALSE(editorToolFromRaw("Look"));
    EXPECT_EQ(editorToolFromRaw("color"), EditorTool::color);
    EXPECT_FALSE(editorTipFromRaw("Space"));
    EXPECT_EQ(editorTipFromRaw("depth"), EditorTip::depth);
    // Every listed tool and tip converts to its name and back unchanged.
    for (EditorTool tool : allEditorTools) EXPECT_EQ(editorToolFromRaw(rawValue(tool)), tool);
    for (EditorTip tip : allEditorTips) EXPECT_EQ(editorTipFromRaw(rawValue(tip)), tip);
}

TEST(EditorValueTypes, ToolListHasSixBeginningWithLookAndTipListFiveBeginningWithSpace) {
    EXPECT_EQ(allEditorTools.size(), 6u);
    EXPECT_EQ(allEditorTools.front(), EditorTool::look);
    EXPECT_EQ(allEditorTips.size(), 5u);
    EXPECT_EQ(allEditorTips.front(), EditorTip::space);
}

TEST(EditorValueTypes, ExportFormatsAreStoredByName) {
    EXPECT_EQ(rawValue(ExportFormat::jpeg), "jpeg");
    EXPECT_EQ(exportFormatFromRaw("png"), ExportFormat::png);
    // "jpg" is not accepted; only the stored name "jpeg" is.
    EXPECT_FALSE(exportFormatFromRaw("jpg"));
}

}  // namespace
}  // namespace pelmora
