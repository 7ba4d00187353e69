// A desktop window for the client: shows the file standing in for the panel
// (MORVA_FB_DEV) live, turned the right way up, and writes the keys pressed
// and released in it, as the device's key records, into the FIFO the client
// reads as its input device (MORVA_INPUT_DEV). scripts/run starts it on a
// desktop; the terminal bridge (morva_keys) is the fallback without one.
//
// The window is the 640x480 picture at one screen pixel per pixel, with the
// key list in a strip below it and in the title.
//
// It shows itself only on a real desktop (X11 or Wayland): with DISPLAY
// naming no X server, SDL would fall back to drawing where nobody sees it, so
// the window says so and ends, and scripts/run uses the terminal instead.
//
//   --ready-file FILE  is created once the window has shown its first picture,
//                      so scripts/run knows the window is up before it starts
//                      the client.
// Two options exist for the tests, which run it under a virtual X server:
//   --screenshot FILE  writes what the window shows, as a binary PPM, once it
//                      first shows a frame from the file;
//   --press-key NAME   then pushes a press and a release of the key SDL calls
//                      NAME through the window's own event queue.
#include "client/render/framebuffer.h"
#include "client/render/text.h"
#include "model/ints.h"
#include "tools/desktop/key_records.h"
#include "tools/desktop/panel_file.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morva {
namespace {

// About the client's own 30 frames a second.
constexpr u32 WINDOW_FRAME_MILLISECONDS = 33;
constexpr i32 WINDOW_STRIP_LINE_STEP = 11;
constexpr i32 WINDOW_STRIP_LINES = 3;
constexpr i32 WINDOW_STRIP_HEIGHT = WINDOW_STRIP_LINES * WINDOW_STRIP_LINE_STEP + 5;
constexpr Colour WINDOW_STRIP_BACKGROUND = 0xFF202020;
constexpr Colour WINDOW_STRIP_TEXT = 0xFFC8C8C8;
constexpr std::size_t WINDOW_STRIP_LINE_CHARACTERS = 70;

struct WindowOptions {
    std::string frame_file;
    std::string input_fifo;
    std::string screenshot;
    std::string press_key;
    std::string ready_file;
};

std::optional<WindowOptions> parse_window_options(int argc, char** argv)
{
    WindowOptions options;
    std::vector<std::string> plain;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        std::string* value = argument == "--screenshot" ? &options.screenshot
            : argument == "--press-key"                  ? &options.press_key
            : argument == "--ready-file"                 ? &options.ready_file
                                                         : nullptr;
        if (value && i + 1 < argc) {
            *value = argv[++i];
            continue;
        }
        if (argument.starts_with("--"))
            return std::nullopt;
        plain.emplace_back(argument);
    }
    if (plain.size() != 2)
        return std::nullopt;
    options.frame_file = plain[0];
    options.input_fifo = plain[1];
    return options;
}

// The bytes a terminal sends for an SDL key, so the window and the terminal
// bridge share one key list; nothing for a key that has no such bytes.
std::optional<std::string> terminal_keys_for(SDL_Keycode key)
{
    switch (key) {
    case SDLK_UP: return std::string("\x1b[A");
    case SDLK_DOWN: return std::string("\x1b[B");
    case SDLK_LEFT: return std::string("\x1b[D");
    case SDLK_RIGHT: return std::string("\x1b[C");
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return std::string("\n");
    default: break;
    }
    if (key >= 0x20 && key < 0x7F)
        return std::string(1, static_cast<char>(key));
    return std::nullopt;
}

// The key list in lines that fit the strip, and how the client is stopped.
std::vector<std::string> strip_lines()
{
    std::vector<std::string> lines = key_list_lines(WINDOW_STRIP_LINE_CHARACTERS);
    lines.emplace_back("Closing the window or Ctrl-C in the terminal stops the client.");
    return lines;
}

// The strip under the picture, drawn with the client's own font into the top
// rows of a scratch back buffer.
Framebuffer draw_strip()
{
    Framebuffer strip;
    for (std::size_t i = 0; i < std::size_t{SCREEN_WIDTH} * WINDOW_STRIP_HEIGHT; ++i)
        std::memcpy(&strip.back[i * 4], &WINDOW_STRIP_BACKGROUND, 4);
    i32 y = 4;
    for (const std::string& line : strip_lines()) {
        if (y + WINDOW_STRIP_LINE_STEP > WINDOW_STRIP_HEIGHT)
            break;
        draw_text(strip, 6, y, line, TextStyle::Classic, WINDOW_STRIP_TEXT);
        y += WINDOW_STRIP_LINE_STEP;
    }
    return strip;
}

// What the picture shows until the client has presented its first frame.
void draw_waiting(std::vector<u8>& picture, const std::string& frame_file)
{
    Framebuffer waiting;
    draw_text(waiting, 20, 220, "Waiting for the client's first frame in", TextStyle::Classic, WINDOW_STRIP_TEXT);
    std::string shown = frame_file.size() > 66 ? "..." + frame_file.substr(frame_file.size() - 63) : frame_file;
    draw_text(waiting, 20, 236, shown, TextStyle::Classic, WINDOW_STRIP_TEXT);
    picture = std::move(waiting.back);
}

// Writes what the renderer holds now, before it is presented, as a binary PPM;
// through a temporary name, so a reader never finds half a picture.
bool write_screenshot(SDL_Renderer* renderer, const std::string& path)
{
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0)
        return false;
    std::vector<u8> argb(std::size_t(width) * std::size_t(height) * 4);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) != 0)
        return false;
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    const std::size_t header = ppm.size();
    ppm.resize(header + std::size_t(width) * std::size_t(height) * 3);
    for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i) {
        // ARGB8888 is the word 0xAARRGGBB: its bytes in memory are B, G, R, A.
        ppm[header + i * 3] = static_cast<char>(argb[i * 4 + 2]);
        ppm[header + i * 3 + 1] = static_cast<char>(argb[i * 4 + 1]);
        ppm[header + i * 3 + 2] = static_cast<char>(argb[i * 4]);
    }
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(ppm.data(), 1, ppm.size(), file) == ppm.size();
    if (std::fclose(file) != 0 || !written)
        return false;
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// SDL's video drivers that show a window a person can see on a desktop; the
// others (offscreen, dummy, the console's own) draw nowhere a desktop user
// looks.
bool shows_on_a_desktop(const char* driver)
{
    const std::string_view name = driver ? driver : "";
    return name == "x11" || name == "wayland";
}

std::string environment_text(const char* name)
{
    const char* value = std::getenv(name);
    return std::string(name) + "=" + (value && *value ? value : "(unset)");
}

// Creates an empty file, through a temporary name, so a reader that sees it
// sees it whole.
bool touch_file(const std::string& path)
{
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file || std::fclose(file) != 0)
        return false;
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

void push_key(SDL_Keycode key, Uint32 type)
{
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
}

class Window {
public:
    explicit Window(const WindowOptions& options)
        : m_options(options)
        , m_panel(options.frame_file)
    {
    }
    ~Window();
    int run();

private:
    bool open();
    void on_key(const SDL_KeyboardEvent& key);
    bool show_frame();
    void show_frame_and_present();

    WindowOptions m_options;
    PanelFile m_panel;
    int m_fifo = -1;
    bool m_fifo_full_logged = false;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_picture_texture = nullptr;
    SDL_Texture* m_strip_texture = nullptr;
    std::vector<u8> m_picture;
    bool m_screenshot_done = false;
    bool m_ready_told = false;
};

Window::~Window()
{
    if (m_strip_texture)
        SDL_DestroyTexture(m_strip_texture);
    if (m_picture_texture)
        SDL_DestroyTexture(m_picture_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_window)
        SDL_DestroyWindow(m_window);
    SDL_Quit();
    if (m_fifo >= 0)
        ::close(m_fifo);
}

bool Window::open()
{
    // Read-write, so opening never waits for the client and a client that
    // restarts finds the FIFO still open; non-blocking, so a client that has
    // stopped reading cannot freeze the window.
    m_fifo = ::open(m_options.input_fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fifo < 0) {
        std::fprintf(stderr, "[window] cannot open %s: %s\n", m_options.input_fifo.c_str(), std::strerror(errno));
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "[window] no window: %s\n", SDL_GetError());
        return false;
    }
    if (!shows_on_a_desktop(SDL_GetCurrentVideoDriver())) {
        const char* driver = SDL_GetCurrentVideoDriver();
        std::fprintf(stderr, "[window] no X server or Wayland compositor answers (%s, %s): SDL's \"%s\" driver "
                     "would draw where nobody sees it\n",
                     environment_text("DISPLAY").c_str(), environment_text("WAYLAND_DISPLAY").c_str(),
                     driver ? driver : "none");
        return false;
    }
    const std::string title = "morva  (" + key_list_line() + ")";
    m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SCREEN_WIDTH,
                                SCREEN_HEIGHT + WINDOW_STRIP_HEIGHT, 0);
    if (m_window)
        m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (m_renderer) {
        m_picture_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                              SCREEN_WIDTH, SCREEN_HEIGHT);
        m_strip_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                            SCREEN_WIDTH, WINDOW_STRIP_HEIGHT);
    }
    if (!m_picture_texture || !m_strip_texture) {
        std::fprintf(stderr, "[window] no window: %s\n", SDL_GetError());
        return false;
    }
    // The client's pixels carry its own alpha bytes; the window shows them opaque.
    SDL_SetTextureBlendMode(m_picture_texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureBlendMode(m_strip_texture, SDL_BLENDMODE_NONE);
    Framebuffer strip = draw_strip();
    SDL_UpdateTexture(m_strip_texture, nullptr, strip.back.data(), SCREEN_WIDTH * 4);
    std::printf("Buttons for the client, written into %s: %s\n", m_options.input_fifo.c_str(),
                key_list_line().c_str());
    std::fflush(stdout);
    return true;
}

void Window::on_key(const SDL_KeyboardEvent& key)
{
    // The client times holds itself from the press; the desktop's own key
    // repeat would only read as more presses.
    if (key.repeat)
        return;
    const std::optional<std::string> keys = terminal_keys_for(key.keysym.sym);
    const KeyBinding* binding = keys ? binding_for_terminal_keys(*keys) : nullptr;
    if (!binding)
        return;
    if (write_button_event(m_fifo, binding->button, key.type == SDL_KEYDOWN)) {
        m_fifo_full_logged = false;
        return;
    }
    if (!m_fifo_full_logged)
        std::fprintf(stderr, "[window] %s takes no more keys (is the client reading it?)\n",
                     m_options.input_fifo.c_str());
    m_fifo_full_logged = true;
}

// Draws the picture now in the file, or the waiting text; true when it came
// from the file.
bool Window::show_frame()
{
    const bool from_file = m_panel.read_picture(m_picture);
    if (!from_file)
        draw_waiting(m_picture, m_panel.path());
    SDL_UpdateTexture(m_picture_texture, nullptr, m_picture.data(), SCREEN_WIDTH * 4);
    SDL_RenderClear(m_renderer);
    const SDL_Rect picture_area{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    const SDL_Rect strip_area{0, SCREEN_HEIGHT, SCREEN_WIDTH, WINDOW_STRIP_HEIGHT};
    SDL_RenderCopy(m_renderer, m_picture_texture, nullptr, &picture_area);
    SDL_RenderCopy(m_renderer, m_strip_texture, nullptr, &strip_area);
    return from_file;
}

void Window::show_frame_and_present()
{
    const bool from_file = show_frame();
    // The screenshot is read before presenting: after it, what the renderer
    // holds is undefined.
    if (from_file && !m_options.screenshot.empty() && !m_screenshot_done) {
        m_screenshot_done = true;
        if (!write_screenshot(m_renderer, m_options.screenshot))
            std::fprintf(stderr, "[window] cannot write %s: %s\n", m_options.screenshot.c_str(), SDL_GetError());
        if (!m_options.press_key.empty()) {
            const SDL_Keycode key = SDL_GetKeyFromName(m_options.press_key.c_str());
            push_key(key, SDL_KEYDOWN);
            push_key(key, SDL_KEYUP);
        }
    }
    SDL_RenderPresent(m_renderer);
    if (!m_ready_told && !m_options.ready_file.empty()) {
        m_ready_told = true;
        if (!touch_file(m_options.ready_file))
            std::fprintf(stderr, "[window] cannot write %s: %s\n", m_options.ready_file.c_str(), std::strerror(errno));
    }
}

int Window::run()
{
    if (!open())
        return 1;
    Uint64 next_frame = SDL_GetTicks64();
    for (;;) {
        const Uint64 now = SDL_GetTicks64();
        if (now >= next_frame) {
            show_frame_and_present();
            next_frame = now + WINDOW_FRAME_MILLISECONDS;
        }
        const Uint64 after = SDL_GetTicks64();
        const int wait = after >= next_frame ? 0 : static_cast<int>(next_frame - after);
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, wait))
            continue;
        do {
            if (event.type == SDL_QUIT)
                return 0;
            if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
                on_key(event.key);
        } while (SDL_PollEvent(&event));
    }
}

} // namespace
} // namespace morva

int main(int argc, char** argv)
{
    std::optional<morva::WindowOptions> options = morva::parse_window_options(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: %s [--ready-file FILE] [--screenshot FILE] [--press-key NAME] <frame file> <input FIFO>\n",
                     argv[0]);
        return 2;
    }
    morva::Window window(*options);
    return window.run();
}
