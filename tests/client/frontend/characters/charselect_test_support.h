// Shared pieces of the CHOOSE CHARACTER tests: a screen on a live loopback
// connection, links that record cues, press lists,
// characters, and a small paper-doll art set so previews have pixels.
#pragma once

#include "client/frontend/characters/character_select.h"
#include "client/net/tcp_socket.h"
#include "client/render/puny/layers.h"
#include "client/render/puny/ramp.h"
#include "tests/client/render/puny_art_fixture.h"
#include "tests/support/button_presses.h"
#include "tests/support/waits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

namespace morva::test {

struct CueRecorder {
    std::vector<std::string> cues;

    // The reply wait ends as soon as the reply is there, so it is long by
    // default: a loaded machine still gets every answer in time. A test of a
    // missing or late reply passes a short one.
    CharacterSelectLinks links(std::chrono::milliseconds reply_timeout = SETTLE_WAIT)
    {
        CharacterSelectLinks links;
        links.reply_timeout = reply_timeout;
        links.play_cue = [this](std::string_view cue) { cues.emplace_back(cue); };
        return links;
    }
};


inline CharacterSummary character(u32 id, std::string name, CharacterClass class_,
                                  std::optional<CharacterRecipe> recipe = DEFAULT_RECIPE)
{
    CharacterSummary summary;
    summary.id = id;
    summary.name = std::move(name);
    summary.class_ = class_;
    summary.sprite = 1;
    summary.recipe = recipe;
    return summary;
}

inline std::vector<CharacterSummary> three_characters()
{
    return {character(11, "Ash", CharacterClass::Warrior), character(12, "Bryn", CharacterClass::Ranger),
            character(13, "Cael", CharacterClass::Arcanist)};
}

// A screen connected to the scripted server at `address`.
inline CharacterSelectScreen connected_screen(const std::string& address, std::vector<CharacterSummary> characters,
                                              const std::string& asset_root = "/nonexistent")
{
    auto connection = connect_tcp(address, std::chrono::milliseconds(2000));
    EXPECT_TRUE(connection) << (connection ? "" : connection.error());
    UniqueFd fd = connection ? std::move(*connection) : UniqueFd();
    return new_character_select(std::move(fd), std::move(characters), "ash", asset_root);
}

// Whether the preview art is painted in its ramps' shades alone, or shaded
// between them as painted art is, hundreds of colours to a layer.
enum class PreviewShading { Ramps, Shaded };

// A figure in every cell of its sheet rows, painted so the preview visibly
// changes with skin tone, hair, facial hair, eyes, eyelashes and the weapon.
class PreviewArt {
public:
    explicit PreviewArt(PreviewShading shading = PreviewShading::Ramps)
    {
        ArtImage body = sheet_art(), eyes = sheet_art(), hair = sheet_art(), beard = sheet_art(),
                 lashes = sheet_art(), weapon = sheet_art();
        const RampRow skin0 = {puny_pixel(240, 200, 170), puny_pixel(200, 150, 120)};
        const RampRow hair0 = {puny_pixel(200, 190, 90), puny_pixel(150, 130, 60)};
        const RampRow eyes0 = {puny_pixel(60, 90, 200)};
        for (std::uint32_t row = 0; row < PUNY_SHEET_ROWS; ++row) {
            for (std::uint32_t column = 0; column < PUNY_SHEET_COLUMNS; ++column) {
                const std::uint32_t x = column * 32;
                // The body leans with the facing and bobs with the frame.
                const std::uint32_t y = row * 32 + (column % 2);
                const std::uint32_t lean = row < 4 ? row : 8 - row;
                body.fill(x + 11 + lean / 2, y + 6, 10, 10, skin0[0]);
                body.fill(x + 12, y + 16, 8, 9, skin0[1]);
                body.fill(x + 9, y + 16, 3, 7, skin0[0]);
                body.fill(x + 20, y + 16, 3, 7, skin0[0]);
                body.fill(x + 12, y + 25, 3, 6, skin0[1]);
                body.fill(x + 17, y + 25, 3, 6, skin0[1]);
                if (row != 4) {
                    eyes.set(x + 14 + lean / 2, y + 11, eyes0[0]);
                    eyes.set(x + 18 + lean / 2, y + 11, eyes0[0]);
                    lashes.fill(x + 13 + lean / 2, y + 10, 2, 1, puny_pixel(20, 20, 20));
                    lashes.fill(x + 18 + lean / 2, y + 10, 2, 1, puny_pixel(20, 20, 20));
                    beard.fill(x + 13 + lean / 2, y + 13, 7, 3, hair0[1]);
                }
                hair.fill(x + 10 + lean / 2, y + 4, 12, 3, hair0[0]);
                hair.fill(x + 10 + lean / 2, y + 7, 2, 6, hair0[1]);
                hair.fill(x + 20 + lean / 2, y + 7, 2, 6, hair0[1]);
                weapon.fill(x + 24, y + 8, 2, 14, puny_pixel(210, 214, 224));
                weapon.fill(x + 22, y + 20, 6, 1, puny_pixel(150, 110, 40));
            }
        }
        if (shading == PreviewShading::Shaded)
            for (ArtImage* image : {&body, &eyes, &hair, &beard, &lashes, &weapon})
                shade_art(*image);
        m_folder.put_layer("race", "human", body);
        m_folder.put_layer("eyes", "eyes", eyes);
        for (std::string_view name : HAIR_NAMES)
            m_folder.put_layer("hair", std::string(name), hair);
        for (std::string_view name : FACIAL_HAIR_NAMES)
            m_folder.put_layer("facial-hair", std::string(name), beard);
        for (std::string_view name : EYELASH_NAMES)
            m_folder.put_layer("eyelashes", std::string(name), lashes);
        m_folder.put_layer("weapon-overlay", "weapon-overlay", weapon);

        std::vector<RampRow> skins, hairs, eye_rows;
        for (std::uint8_t k = 0; k < 7; ++k)
            skins.push_back({puny_pixel(static_cast<std::uint8_t>(240 - 25 * k), static_cast<std::uint8_t>(200 - 22 * k),
                                        static_cast<std::uint8_t>(170 - 18 * k)),
                             puny_pixel(static_cast<std::uint8_t>(200 - 22 * k), static_cast<std::uint8_t>(150 - 16 * k),
                                        static_cast<std::uint8_t>(120 - 12 * k))});
        for (std::uint8_t k = 0; k < 17; ++k)
            hairs.push_back({puny_pixel(static_cast<std::uint8_t>(200 - 10 * k), static_cast<std::uint8_t>(190 - 5 * k),
                                        static_cast<std::uint8_t>(90 + 9 * k)),
                             puny_pixel(static_cast<std::uint8_t>(150 - 8 * k), static_cast<std::uint8_t>(130 - 4 * k),
                                        static_cast<std::uint8_t>(60 + 8 * k))});
        for (std::uint8_t k = 0; k < 10; ++k)
            eye_rows.push_back({puny_pixel(static_cast<std::uint8_t>(60 + 18 * k), 90,
                                           static_cast<std::uint8_t>(200 - 15 * k))});
        skins[0] = skin0;
        hairs[0] = hair0;
        eye_rows[0] = eyes0;
        m_folder.put_ramp("skin", skins);
        m_folder.put_ramp("hair", hairs);
        m_folder.put_ramp("eyes", eye_rows);
    }

    // The asset root whose "puny" folder holds the art.
    std::string asset_root() const
    {
        const std::string dir = m_folder.puny_dir();
        return dir.substr(0, dir.size() - std::string("/puny").size());
    }

private:
    PunyArtFolder m_folder;
};

} // namespace morva::test
