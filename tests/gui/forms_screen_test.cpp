// The certificate windows on a real X display with a window manager: a small
// screen with a panel along its bottom. Each window, its frame included, lies
// within the screen's free area less 50 pixels, so "OK" and "Anuluj" are in reach.
//
// The display (Xvfb), the window manager (openbox) and the panel are started
// here, before the application; they end with this process. Without them the
// tests are skipped, except under CI, where they fail.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/FormServices.h"
#include "forms/Wel1Unit.h"
#include "forms/Wel2Unit.h"
#include "forms/Wel3Unit.h"
#include "forms/Wel4Unit.h"
#include "forms/Wel5Unit.h"
#include "forms/Wel6Unit.h"
#include "forms/Wel7Unit.h"
#include "forms/Wel8Unit.h"
#include "forms/Wel9Unit.h"
#include "support/TestEnv.h"

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 600, kPanelHeight = 40;

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string file = dirs.substr(start, end - start) + "/" + program;
        if (end > start && ::access(file.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Starts a program that gets SIGTERM when this process ends. keepFd stays
// open in it; its output goes nowhere.
pid_t start(const std::vector<std::string>& args, int keepFd, const std::string& display, const std::string& home) {
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
    if (!home.empty()) {
        ::setenv("HOME", home.c_str(), 1);
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) ::unsetenv(v);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

bool running(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }

// Waits up to ten seconds for ready(); false when it never came or the
// program pid ended first.
bool waitFor(pid_t pid, const std::function<bool()>& ready) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        if (ready()) return true;
        if (!running(pid)) return false;
        ::usleep(20000);
    }
    return false;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// The 32-bit values of a window's property; empty when it has none.
std::vector<uint32_t> property(xcb_connection_t* c, xcb_window_t w, const char* name) {
    std::vector<uint32_t> values;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom(c, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    if (r && r->format == 32) {
        auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        values.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return values;
}

void setProperty(xcb_connection_t* c, xcb_window_t w, const char* name, xcb_atom_t type,
                 const std::vector<uint32_t>& values) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, name), type, 32, values.size(), values.data());
}

// The X display of this process, with its window manager and a bottom panel.
struct Display {
    std::string name;     // ":N"; empty when there is none
    std::string failure;  // why not
    xcb_connection_t* connection = nullptr;
};

const Display& display() {
    static const Display d = [] {
        Display d;
        for (const char* program : {"Xvfb", "openbox"})
            if (!onPath(program)) {
                d.failure = std::string(program) + " is not installed (scripts/setup.sh installs it)";
                return d;
            }
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            d.failure = std::strerror(errno);
            return d;
        }
        const std::string size = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
        start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size, "-nolisten",
                                    "tcp", "-noreset"},
                                   fds[1], "", "");
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char ch;
        while (::poll(&p, 1, 10000) == 1 && ::read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
        ::close(fds[0]);
        if (number.empty()) {
            d.failure = "Xvfb gave no display";
            return d;
        }
        const std::string name = ":" + number;
        xcb_connection_t* c = xcb_connect(name.c_str(), nullptr);
        if (xcb_connection_has_error(c)) {
            d.failure = "no connection to Xvfb at " + name;
            return d;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // A panel as desktops have one, reserving the bottom of the screen.
        const xcb_window_t panel = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, panel, root, 0, kScreenHeight - kPanelHeight, kScreenWidth,
                          kPanelHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        setProperty(c, panel, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, {atom(c, "_NET_WM_WINDOW_TYPE_DOCK")});
        setProperty(c, panel, "_NET_WM_STRUT", XCB_ATOM_CARDINAL, {0, 0, 0, uint32_t(kPanelHeight)});
        setProperty(c, panel, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL,
                    {0, 0, 0, uint32_t(kPanelHeight), 0, 0, 0, 0, 0, 0, 0, uint32_t(kScreenWidth - 1)});
        xcb_map_window(c, panel);
        // Mapped before the window manager starts, which takes it in with the windows it finds.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        // The window manager writes its log into a home of its own, gone once it runs.
        char home[] = "/tmp/wel-openbox-XXXXXX";
        if (!::mkdtemp(home)) {
            d.failure = std::strerror(errno);
            return d;
        }
        const pid_t wm = start({"openbox", "--sm-disable"}, -1, name, home);
        const bool managed = waitFor(wm, [&] { return !property(c, root, "_NET_SUPPORTING_WM_CHECK").empty(); });
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
        if (!managed) {
            d.failure = "openbox did not start on " + name;
            return d;
        }
        if (!waitFor(wm, [&] {
                std::vector<uint32_t> area = property(c, root, "_NET_WORKAREA");
                return area.size() >= 4 && int(area[3]) == kScreenHeight - kPanelHeight;
            })) {
            d.failure = "openbox left no room for the panel";
            return d;
        }
        d.name = name;
        d.connection = c;  // kept open: the panel lives as long as it
        return d;
    }();
    return d;
}

class DisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (QApplication::instance() || display().name.empty()) return;
        ::setenv("DISPLAY", display().name.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char* argv[] = {const_cast<char*>("forms_screen_test"), nullptr};
        // Never destroyed: it would go among the static destructors, after the fonts.
        new QApplication(argc, argv);
    }
};

::testing::Environment* const displayEnv = ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);

// Where the window manager shows a window: the window's outer rectangle with
// its frame, and a child's rectangle, both on the screen, as X has them.
struct Placed {
    QRect frame;
    QRect ok, cancel;
};

QRect onScreen(xcb_connection_t* c, QWidget* w) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t window = xcb_window_t(w->window()->winId());
    xcb_translate_coordinates_reply_t* r =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    QPoint origin = r ? QPoint(r->dst_x, r->dst_y) : QPoint();
    std::free(r);
    return QRect(origin + w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

class ScreenTest : public testenv::DataFolderTest {
protected:
    void SetUp() override {
        if (display().name.empty()) {
            const char* ci = std::getenv("CI");
            if (ci && std::string(ci) == "true") FAIL() << display().failure;
            GTEST_SKIP() << display().failure;
        }
        installShippedSettings();
        forms::setLib(&fn);
        forms::setPictureDir(std::string(WEL_STAGE_DIR) + "/obrazy");
    }
    void TearDown() override { forms::setLib(nullptr); }

    // Shows the window as the program does (modal) and closes it once the
    // window manager has framed it and it has stayed put for half a second.
    // `meanwhile` runs once, at the first look after the window has been framed.
    Placed showSettled(forms::TFWelBase& form, const std::function<void()>& meanwhile = {}) {
        xcb_connection_t* c = display().connection;
        Placed placed, last;
        int same = 0;
        bool interfered = false;
        QElapsedTimer clock;
        QTimer look;
        look.setInterval(50);
        QObject::connect(&look, &QTimer::timeout, [&] {
            const std::vector<uint32_t> extents = property(c, xcb_window_t(form.winId()), "_NET_FRAME_EXTENTS");
            if (extents.size() == 4 && meanwhile && !interfered) {
                interfered = true;
                meanwhile();
                return;
            }
            if (extents.size() == 4) {
                const QRect inner = onScreen(c, &form);
                placed.frame = inner.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
                placed.ok = onScreen(c, form.OKButton);
                placed.cancel = onScreen(c, form.CancelButton);
                same = placed.frame == last.frame ? same + 1 : 0;
                last = placed;
            }
            if (same >= 10 || clock.elapsed() > 60000) form.reject();
        });
        clock.start();
        look.start();
        form.exec();
        EXPECT_GE(same, 10) << "the window never settled";
        return placed;
    }
};

std::unique_ptr<forms::TFWelBase> certificateForm(int n) {
    switch (n) {
        case 1: return std::make_unique<TFWel1>();
        case 2: return std::make_unique<TFWel2>();
        case 3: return std::make_unique<TFWel3>();
        case 4: return std::make_unique<TFWel4>();
        case 5: return std::make_unique<TFWel5>();
        case 6: return std::make_unique<TFWel6>();
        case 7: return std::make_unique<TFWel7>();
        case 8: return std::make_unique<TFWel8>();
        default: return std::make_unique<TFWel9>();
    }
}

TEST_F(ScreenTest, CertificateWindowsStayWithinTheFreeAreaWithTheirButtonsInReach) {
    const QRect free(0, 0, kScreenWidth, kScreenHeight - kPanelHeight);
    for (int n = 1; n <= 9; ++n) {
        std::unique_ptr<forms::TFWelBase> form = certificateForm(n);
        ASSERT_EQ(form->screen()->availableGeometry(), free);
        // The first showing, before the window manager's frame is known, and a later one.
        for (int showing : {1, 2}) {
            SCOPED_TRACE("form " + std::to_string(n) + ", showing " + std::to_string(showing));
            const Placed placed = showSettled(*form);
            EXPECT_EQ(placed.frame.height(), free.height() - 50);
            EXPECT_TRUE(free.contains(placed.frame)) << placed.frame.x() << "," << placed.frame.y() << " "
                                                     << placed.frame.width() << "x" << placed.frame.height();
            EXPECT_TRUE(free.contains(placed.ok));
            EXPECT_TRUE(free.contains(placed.cancel));
        }
    }
}

// A shown window given a size taller than the free area, as a window
// manager may give it while it frames the window, is fitted again.
TEST_F(ScreenTest, AShownWindowGivenATallerSizeIsFittedAgain) {
    const QRect free(0, 0, kScreenWidth, kScreenHeight - kPanelHeight);
    std::unique_ptr<forms::TFWelBase> form = certificateForm(6);
    const Placed placed = showSettled(*form, [&] { form->resize(form->width(), 1019); });
    EXPECT_EQ(placed.frame.height(), free.height() - 50);
    EXPECT_TRUE(free.contains(placed.frame)) << placed.frame.x() << "," << placed.frame.y() << " "
                                             << placed.frame.width() << "x" << placed.frame.height();
    EXPECT_TRUE(free.contains(placed.ok));
}

}  // namespace
