// ControlSpec: defaults, construction, copying and the label's terminator.
#include "app/ControlSlider.h"
#include "model/ControlSpec.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

TEST(ControlSpec, DefaultIsZeroToOneInTenthsStartingAtZeroWithAnEmptyLabel) {
    ControlSpec spec;
    EXPECT_EQ(spec.minimum, 0.0f);
    EXPECT_EQ(spec.maximum, 1.0f);
    // The f suffix matters: compared with the double 0.1, a step stored as float would not be
    // equal.
    EXPECT_EQ(spec.step, 0.1f);
    EXPECT_EQ(spec.value, 0.0f);
    EXPECT_STREQ(spec.label, "");
}

TEST(ControlSpec, ConstructionCopiesTheLabelAndStoresTheNumbers) {
    const char text[] = "Neck Front Angle";
    ControlSpec spec(text, -40, 40, 0.1f, 1);
    EXPECT_STREQ(spec.label, "Neck Front Angle");
    // Equal text alone would also pass if the spec kept the caller's pointer, so the addresses
    // must differ too.
    EXPECT_NE(static_cast<const void*>(spec.label), static_cast<const void*>(text));
    EXPECT_EQ(spec.minimum, -40.0f);
    EXPECT_EQ(spec.maximum, 40.0f);
    EXPECT_EQ(spec.step, 0.1f);
    EXPECT_EQ(spec.value, 1.0f);
    // The text has 16 characters, so index 16 and everything after it in the array must be zero,
    // not just the terminator.
    for (size_t i = std::strlen(text); i < sizeof spec.label; ++i) ASSERT_EQ(spec.label[i], '\0');
}

TEST(ControlSpec, ALabelOf128CharactersOrMoreIsCutAndStaysTerminated) {
    // 127 characters just fit, 128 is the first length to lose one, and 300 is far past the end;
    // each leaves 127.
    for (size_t length : {127u, 128u, 300u}) {
        const std::string text(length, 'a');
        ControlSpec spec(text.c_str(), 0, 1, 0.1f, 0);
        EXPECT_EQ(std::strlen(spec.label), std::min<size_t>(length, 127)) << length;
        EXPECT_EQ(spec.label[127], '\0');
        ControlSpec copy(spec);
        EXPECT_EQ(std::strlen(copy.label), std::strlen(spec.label));
    }
}

TEST(ControlSpec, CopyAndAssignmentCopyAllFiveFieldsAndSelfAssignmentChangesNothing) {
    ControlSpec a("Fish Scale Factor", 0.8f, 0.98f, 0.01f, 0.8f);
    ControlSpec b(a);
    ControlSpec c;
    // c already holds the defaults, so assignment has to replace every field, label included.
    c = a;
    for (const ControlSpec* copy : {&b, &c}) {
        EXPECT_STREQ(copy->label, "Fish Scale Factor");
        EXPECT_EQ(copy->minimum, 0.8f);
        EXPECT_EQ(copy->maximum, 0.98f);
        EXPECT_EQ(copy->step, 0.01f);
        EXPECT_EQ(copy->value, 0.8f);
    }
    // Going through a reference avoids the warning some compilers give for a plain a = a.
    ControlSpec& self = a;
    a = self;
    EXPECT_STREQ(a.label, "Fish Scale Factor");
    EXPECT_EQ(a.value, 0.8f);
}

TEST(ControlSlider, ShowsItsValueWithTheDecimalsOfItsStep) {
    // Step 0.01 gives two decimals, so 0.8f, slightly off once widened to double, still reads
    // 0.80; step 1 gives none.
    const struct { float step; double value; const char* text; } cases[] = {
        {0.1f, -68, "-68.0"}, {0.1f, 0.2f, "0.2"}, {0.01f, 0.8f, "0.80"}, {0.01f, -0.35f, "-0.35"},
        {1.0f, 360, "360"},   {1.0f, 0, "0"},      {0.1f, 123.4f, "123.4"}, {0.001f, 1, "1.000"}};
    for (const auto& c : cases) {
        ControlSlider slider(0, 0, 225, 20);
        slider.step(c.step);
        slider.value(c.value);
        char text[128];
        slider.format(text);
        EXPECT_STREQ(text, c.text) << "step " << c.step;
    }
}
