// The Sound menu's model: its labels, what each choice does, and records brought into range.
#include "audio/sound_settings.h"

#include <gtest/gtest.h>

// Exercises the settings as plain values, with no sound started. A menu choice or a volume step
// changes a record in place, and a choice also returns 1 to stay in the menu or 0 to leave it.
// Records from outside are clamped and rounded to steps of ten, and a separate curve turns a
// percentage into a gain.
TEST(SoundMenu, LabelsTellTheSettingsAsTheyStand) {
    EXPECT_EQ(
        soundMenuEntries(SoundSettings{80, 60, 0}),
        (std::vector<std::string>{"Sound", "Effects Volume 80%", "Ambience Volume 60%", "Mute", "Back"}));
    // The mute entry names what choosing it will do, not the present state: a muted record offers
    // Unmute.
    EXPECT_EQ(
        soundMenuEntries(SoundSettings{0, 100, 1}),
        (std::vector<std::string>{"Sound", "Effects Volume 0%", "Ambience Volume 100%", "Unmute", "Back"}));
}

TEST(SoundMenu, VolumesStepRoundAndMuteSwitches) {
    SoundSettings s{0, 90, 0};
    std::vector<int32_t> seen;
    // From 0, ten choices climb to 100 and the eleventh wraps to 0, so the whole ring is seen
    // once.
    for (int32_t i = 0; i < 11; ++i) {
        EXPECT_EQ(applySoundMenuChoice(s, soundItemEffects), 1);
        seen.push_back(s.effectsVolume);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 0}));
    EXPECT_EQ(s.ambienceVolume, 90) << "one volume's item leaves the other alone";

    applySoundMenuChoice(s, soundItemAmbience);
    EXPECT_EQ(s.ambienceVolume, 100);
    applySoundMenuChoice(s, soundItemAmbience);
    EXPECT_EQ(s.ambienceVolume, 0);

    applySoundMenuChoice(s, soundItemMute);
    EXPECT_EQ(s.muted, 1);
    applySoundMenuChoice(s, soundItemMute);
    EXPECT_EQ(s.muted, 0);

    const SoundSettings before = s;
    EXPECT_EQ(applySoundMenuChoice(s, soundItemBack), 0) << "Back leaves the menu";
    // Items that stand for no setting keep the menu open and change nothing, as the checks below
    // confirm.
    for (int32_t item : {0, 5, -1, 1000}) EXPECT_EQ(applySoundMenuChoice(s, item), 1) << item;
    EXPECT_EQ(s.effectsVolume, before.effectsVolume);
    EXPECT_EQ(s.ambienceVolume, before.ambienceVolume);
    EXPECT_EQ(s.muted, before.muted);

    // Rounding comes before the step: 95 becomes 100 and then wraps to 0, where plain addition
    // would give 105.
    SoundSettings odd{95, -2147483647 - 1, 0}; // as a damaged settings file might give: 100% and 0%
    applySoundMenuChoice(odd, soundItemEffects);
    applySoundMenuChoice(odd, soundItemAmbience);
    EXPECT_EQ(odd.effectsVolume, 0);
    EXPECT_EQ(odd.ambienceVolume, 10);
}

// Left and Right go one step down and up and stop at 0% and 100%; a value off the steps (a file's)
// steps from its nearest step; mute and Back are no volumes.
TEST(SoundMenu, LeftAndRightStepVolumesWithoutWrapping) {
    // Halves round up before the step, so 85 counts as 90 and one step down gives 80. The largest
    // integer has to be clamped before the step is added, or the sum would overflow.
    struct Case {
        int32_t before, direction, after;
    } cases[] = {{80, -1, 70}, {80, 1, 90},  {0, -1, 0},           {100, 1, 100},           {10, -1, 0},
                 {90, 1, 100}, {85, -1, 80}, {2147483647, 1, 100}, {-2147483647 - 1, -1, 0}};
    for (const Case& c : cases) {
        // Both volumes start at the same value, so a step that reached the wrong one would show.
        SoundSettings s{c.before, c.before, 0};
        stepSoundVolume(s, soundItemEffects, c.direction);
        EXPECT_EQ(s.effectsVolume, c.after) << c.before << " " << c.direction;
        EXPECT_EQ(s.ambienceVolume, c.before) << "the other volume moved";
        s = SoundSettings{50, c.before, 0};
        stepSoundVolume(s, soundItemAmbience, c.direction);
        EXPECT_EQ(s.ambienceVolume, c.after) << c.before << " " << c.direction;
        EXPECT_EQ(s.effectsVolume, 50);
    }
    SoundSettings s{50, 50, 0};
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (int32_t item : {(int32_t)soundItemMute, (int32_t)soundItemBack, 0, 9}) stepSoundVolume(s, item, 1);
    EXPECT_EQ(s.effectsVolume, 50);
    EXPECT_EQ(s.ambienceVolume, 50);
    EXPECT_EQ(s.muted, 0);
}

// Volumes go to the nearest ten with halves upward, so 45 gives 50 but 44 gives 40, and then stay
// within 0 to 100. Any nonzero mute flag, negative ones included, becomes 1.
TEST(SoundSettingsRecord, IsBroughtIntoRange) {
    struct Case {
        SoundSettings in, out;
    } cases[] = {
        {{80, 60, 0}, {80, 60, 0}},  {{-5, 104, 7}, {0, 100, 1}},
        {{45, 44, -1}, {50, 40, 1}}, {{2147483647, -2147483647 - 1, 0}, {100, 0, 0}},
        {{5, 95, 0}, {10, 100, 0}},
    };
    for (const Case& c : cases) {
        SoundSettings s = validSoundSettings(c.in);
        EXPECT_EQ(s.effectsVolume, c.out.effectsVolume) << c.in.effectsVolume;
        EXPECT_EQ(s.ambienceVolume, c.out.ambienceVolume) << c.in.ambienceVolume;
        EXPECT_EQ(s.muted, c.out.muted) << c.in.muted;
    }
}

// The percentage is clamped before squaring: 80 gives 0.8 * 0.8 = 0.64, while an unclamped -10
// would give 0.01 instead of silence and 250 would give 6.25.
TEST(SoundSettingsRecord, VolumeGainRisesWithTheSquareOfThePercentage) {
    struct Case {
        int32_t percent;
        float gain;
    } cases[] = {{-10, 0.0f}, {0, 0.0f}, {10, 0.01f}, {50, 0.25f}, {80, 0.64f}, {100, 1.0f}, {250, 1.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(volumeGain(c.percent), c.gain) << c.percent;
}
