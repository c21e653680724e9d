// The shipped calibration of types 4 to 9: one entry for every printed
// control of the form (fixed texts and fields), each placing the text where
// the control lies over the blank, scaled to the 885 x 1314 page.
#include "forms49_support.h"

#include <map>

using namespace formstest;

namespace {

class Forms49CalibrationTest : public Forms49Test {};

TEST_F(Forms49CalibrationTest, EveryPrintedControlHasItsEntryAtItsPlace) {
    installShippedCalibration();
    const std::string path = fn.strFunGetCalibFilePath(false);
    for (int n = 4; n <= 9; ++n) {
        SCOPED_TRACE(n);
        const forms::FormDef& def = def49(n);
        RecordList<structCalibData> entries;
        ASSERT_TRUE(fn.bFunCalibLoadData(path, "Wel" + std::to_string(n), &entries));
        std::map<std::string, const structCalibData*> byName;
        for (const auto& e : entries) {
            EXPECT_TRUE(byName.emplace(e->name, e.get()).second) << "twice: " << e->name;
            EXPECT_EQ(e->font_name, "Times New Roman");
        }
        std::size_t printed = 0;
        for (std::size_t i = 0; i < def.controlCount; ++i) {
            const forms::ControlDef& c = def.controls[i];
            if (std::string(c.name).find("_DATA_") == std::string::npos) continue;  // dotted lines
            ++printed;
            SCOPED_TRACE(c.name);
            auto it = byName.find(c.name);
            ASSERT_NE(it, byName.end());
            const structCalibData& e = *it->second;
            double sx = 885.0 / def.pictureWidth[c.page - 1], sy = 1314.0 / def.pictureHeight[c.page - 1];
            // inside the page, and the box's bottom (where the text stands) on the control's bottom
            EXPECT_GE(e.x1, 0);
            EXPECT_LE(e.x2, 885);
            EXPECT_LT(e.x1, e.x2);
            EXPECT_LT(e.y1, e.y2);
            EXPECT_LE(e.y2, 1314);
            EXPECT_NEAR(e.y2, (c.y + c.h) * sy, 1.0);
            EXPECT_NEAR(e.y1, c.y * sy, 1.0);
            if (c.kind != forms::Kind::Label || (c.x + c.w) * sx <= 885) {
                EXPECT_NEAR(e.x1, c.x * sx, 1.0);
            }
            EXPECT_EQ(e.font_size, c.fontSize);
            EXPECT_EQ(e.font_align, static_cast<int>(c.align));
            EXPECT_EQ(e.font_style_bold != 0, c.bold);
            EXPECT_EQ(e.font_style_italic != 0, c.italic);
            // the printed text is no bigger than the control's box on the page
            EXPECT_LE(e.font_size * 96.0 / 72.0, e.y2 - e.y1 + 1.0);
        }
        EXPECT_EQ(entries.size(), printed);
    }
}

}  // namespace
