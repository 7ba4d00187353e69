// The file standing in for the panel (MORVA_FB_DEV) as a person sees it: the
// client stores each frame turned by 180 degrees, as the handheld's upside-down
// panel wants it, and a viewer turns it back.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"

#include <string>
#include <vector>

namespace morva {

class PanelFile {
public:
    explicit PanelFile(std::string path);

    // Reads the frame in the file now into `picture`, turned back the right way
    // up: 640x480, B, G, R, A, top row first. False, with `picture` left as it
    // was, while the file is missing or holds less than a whole frame (the
    // client has not opened it yet).
    bool read_picture(std::vector<u8>& picture);

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    // The file's bytes as read, in the panel's order.
    Framebuffer m_panel;
};

} // namespace morva
