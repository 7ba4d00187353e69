// Reading the panel's stand-in file and turning its picture back.
#include "tools/desktop/panel_file.h"

#include "client/render/panel.h"
#include "tools/desktop/file_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace morva {

PanelFile::PanelFile(std::string path)
    : m_path(std::move(path))
{
}

bool PanelFile::read_picture(std::vector<u8>& picture)
{
    // Opened afresh each time: the client creates the file when it starts,
    // and a client started again finds it where it was.
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const std::size_t filled = read_file_at(fd, m_panel.back.data(), BACK_BUFFER_BYTES, 0);
    ::close(fd);
    if (filled < BACK_BUFFER_BYTES)
        return false;

    // A turn by 180 degrees undoes itself, so the client's own presentation
    // onto a 640x480 panel turns the file's picture back; the panel here is
    // just the caller's buffer, with no device to wait on.
    picture.resize(BACK_BUFFER_BYTES);
    Panel upright;
    upright.mapping = picture.data();
    upright.mapping_length = static_cast<u32>(BACK_BUFFER_BYTES);
    present_frame(m_panel, upright);
    return true;
}

} // namespace morva
