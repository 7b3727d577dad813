/*
 * quillmere-wayland-input: types into the focused window of a Wayland
 * compositor, for Quillmere's end-to-end tests.
 *
 * The tests start Quillmere under a headless compositor, then drive it with:
 *
 *   quillmere-wayland-input type TEXT        type TEXT key by key ('\n' is
 *                                            Return, '\t' is Tab)
 *   quillmere-wayland-input key NAME...      press keys: Return, ctrl+a, shift+Left
 *   quillmere-wayland-input token [APP_ID]   print an activation token, which a
 *                                            test hands to the program it starts
 *                                            in XDG_ACTIVATION_TOKEN
 *   quillmere-wayland-input pointer W H STEP...
 *                                            move and press a pointer of its own:
 *                                            each STEP is "move X Y" (in a layout
 *                                            W by H logical pixels), "press N" or
 *                                            "release N" (1 left, 2 middle, 3 right)
 *   quillmere-wayland-input hold             keep a keyboard and a pointer on the
 *                                            seat until SIGTERM (started once, in
 *                                            the background, before the others)
 *
 * Keys go through a virtual keyboard that carries the plain US layout (rules
 * evdev, model pc105, layout us) and sends that layout's own evdev keycodes,
 * with Shift held through the modifier state where a character needs it. An
 * input method that reads keycodes rather than characters (a Hangul engine
 * composing "gksrmf" into syllables, say) then sees exactly what a person at
 * a US keyboard would have typed.
 *
 * A headless compositor has no keyboard of its own, so each run's keyboard is
 * the seat's only one: the focused program loses keyboard focus when the run
 * ends (a selection or an input method's state may go with it), and each run
 * waits QUILLMERE_KEY_SETTLE_MS before its first key so that the program can
 * take up the new keyboard. With `hold` running, neither happens. A headless
 * compositor has no pointer either, and without one on the seat no program
 * gets pointer events: `hold` also puts a virtual pointer there, which the
 * compositor's own cursor commands (swaymsg seat ... cursor) then move and click.
 *
 * Everything the command line asks for is checked against the keymap before
 * the program connects, so a bad character or key name fails on its own.
 *
 * Exit status: 0 success; 1 Wayland failure (no WAYLAND_DISPLAY, the
 * compositor lacks an interface, a protocol error, no answer in time);
 * 2 usage error, or a character or key that the US layout does not have.
 *
 * QUILLMERE_KEY_DELAY_MS (default 8) is the pause after each key, so that the
 * receiving program sees keys spread in time as a person would type them.
 * QUILLMERE_KEY_SETTLE_MS (default 200) is the wait described above.
 */
#define _GNU_SOURCE /* memfd_create */

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <linux/input-event-codes.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "xdg-activation-v1-client-protocol.h"

#define PROGRAM "quillmere-wayland-input"

enum { EXIT_WAYLAND = 1, EXIT_USAGE = 2 };

/* How long any wait for the compositor may take before the run counts as failed:
 * a test must fail, not hang, when the compositor has stopped answering. */
#define ANSWER_TIMEOUT_MS 10000

/* ---- The virtual keyboard interfaces ----
 *
 * The two interfaces are small enough to describe here by hand. The tables
 * name each request with its argument signature; the marshalling code in the
 * Wayland client library needs nothing more. Neither interface has events. */

static const struct wl_interface *no_types[] = {NULL, NULL, NULL, NULL};

enum {
    VK_KEYMAP = 0,    /* keymap(uint format, fd fd, uint size) */
    VK_KEY = 1,       /* key(uint time, uint key, uint state) */
    VK_MODIFIERS = 2, /* modifiers(uint depressed, uint latched, uint locked, uint group) */
    VK_DESTROY = 3,   /* destroy(): destructor */
};

static const struct wl_message virtual_keyboard_requests[] = {
    {"keymap", "uhu", no_types},
    {"key", "uuu", no_types},
    {"modifiers", "uuuu", no_types},
    {"destroy", "", no_types},
};

static const struct wl_interface virtual_keyboard_interface = {
    "zwp_virtual_keyboard_v1",
    1,
    (int)(sizeof virtual_keyboard_requests / sizeof virtual_keyboard_requests[0]),
    virtual_keyboard_requests,
    0,
    NULL,
};

enum { VKM_CREATE_VIRTUAL_KEYBOARD = 0 }; /* (object wl_seat, new_id zwp_virtual_keyboard_v1) */

static const struct wl_interface *create_virtual_keyboard_types[] = {
    &wl_seat_interface,
    &virtual_keyboard_interface,
};

static const struct wl_message virtual_keyboard_manager_requests[] = {
    {"create_virtual_keyboard", "on", create_virtual_keyboard_types},
};

static const struct wl_interface virtual_keyboard_manager_interface = {
    "zwp_virtual_keyboard_manager_v1",
    1,
    (int)(sizeof virtual_keyboard_manager_requests / sizeof virtual_keyboard_manager_requests[0]),
    virtual_keyboard_manager_requests,
    0,
    NULL,
};

/* ---- The US keymap ---- */

struct us_keymap {
    struct xkb_context *context;
    struct xkb_keymap *keymap;
    xkb_mod_mask_t shift, ctrl, alt, super;
};

/* One key to press: its evdev code and the modifier state to hold while it goes down. */
struct stroke {
    uint32_t evdev_code;
    xkb_mod_mask_t mods;
};

static bool mod_mask(struct xkb_keymap *keymap, const char *name, xkb_mod_mask_t *out) {
    xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
    if (index == XKB_MOD_INVALID || index >= 32) {
        fprintf(stderr, PROGRAM ": the US keymap has no %s modifier\n", name);
        return false;
    }
    *out = (xkb_mod_mask_t)1 << index;
    return true;
}

static bool us_keymap_load(struct us_keymap *us) {
    /* The names are fixed here and the environment's XKB_DEFAULT_* are ignored:
     * the point of the tool is that the keymap is the plain US one everywhere. */
    const struct xkb_rule_names names = {
        .rules = "evdev",
        .model = "pc105",
        .layout = "us",
        .variant = "",
        .options = "",
    };
    memset(us, 0, sizeof *us);
    us->context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!us->context) {
        fprintf(stderr, PROGRAM ": could not create an xkb context\n");
        return false;
    }
    us->keymap = xkb_keymap_new_from_names(us->context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!us->keymap) {
        fprintf(stderr, PROGRAM ": could not compile the US keymap (evdev, pc105, us); "
                                "is the xkb data installed?\n");
        return false;
    }
    return mod_mask(us->keymap, XKB_MOD_NAME_SHIFT, &us->shift) &&
           mod_mask(us->keymap, XKB_MOD_NAME_CTRL, &us->ctrl) &&
           mod_mask(us->keymap, XKB_MOD_NAME_ALT, &us->alt) &&
           mod_mask(us->keymap, XKB_MOD_NAME_LOGO, &us->super);
}

static void us_keymap_free(struct us_keymap *us) {
    xkb_keymap_unref(us->keymap);
    xkb_context_unref(us->context);
}

static int popcount32(uint32_t v) {
    int n = 0;
    for (; v; v &= v - 1)
        n++;
    return n;
}

/* The modifier state that selects `level` of `key`: none if that works, else
 * Shift alone, else the smallest state the key's type names for the level.
 * Returns false when no modifier state reaches the level. */
static bool mods_for_level(const struct us_keymap *us, xkb_keycode_t key, xkb_level_index_t level,
                           xkb_mod_mask_t *out) {
    xkb_mod_mask_t masks[16];
    size_t n =
        xkb_keymap_key_get_mods_for_level(us->keymap, key, 0, level, masks, sizeof masks / sizeof masks[0]);
    if (n == 0) return false;
    /* Prefer no modifier, then Shift alone, then the state with the fewest modifiers. */
    size_t best = 0;
    for (size_t i = 0; i < n; i++) {
        if (masks[i] == 0) {
            best = i;
            break;
        }
        if (masks[best] == us->shift) continue;
        if (masks[i] == us->shift || popcount32(masks[i]) < popcount32(masks[best])) best = i;
    }
    *out = masks[best];
    return true;
}

/* Finds the key that types `sym`: the lowest keycode with `sym` alone on its
 * first or second level. Walking keycodes upwards finds the main block before
 * the keypad and the extra key of 105-key boards, so '<' is Shift+comma as on a
 * US keyboard. */
static bool find_key(const struct us_keymap *us, xkb_keysym_t sym, struct stroke *out) {
    xkb_keycode_t min = xkb_keymap_min_keycode(us->keymap);
    xkb_keycode_t max = xkb_keymap_max_keycode(us->keymap);
    for (xkb_keycode_t key = min; key <= max; key++) {
        if (key < 8 || xkb_keymap_num_layouts_for_key(us->keymap, key) == 0) continue;
        xkb_level_index_t levels = xkb_keymap_num_levels_for_key(us->keymap, key, 0);
        for (xkb_level_index_t level = 0; level < levels && level < 2; level++) {
            const xkb_keysym_t *syms = NULL;
            int n = xkb_keymap_key_get_syms_by_level(us->keymap, key, 0, level, &syms);
            if (n != 1 || syms[0] != sym) continue;
            xkb_mod_mask_t mods;
            if (!mods_for_level(us, key, level, &mods)) continue;
            out->evdev_code = key - 8; /* xkb keycodes are evdev codes shifted by 8 */
            out->mods = mods;
            return true;
        }
    }
    return false;
}

/* ---- Reading the command line into strokes ---- */

/* Decodes one UTF-8 character at s[*i]; returns -1 for a malformed sequence. */
static long next_code_point(const unsigned char *s, size_t len, size_t *i) {
    unsigned char c = s[*i];
    int extra;
    long cp;
    if (c < 0x80) {
        (*i)++;
        return c;
    } else if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return -1;
    }
    if (*i + (size_t)extra >= len) return -1;
    for (int k = 1; k <= extra; k++) {
        unsigned char cc = s[*i + (size_t)k];
        if ((cc & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (cc & 0x3F);
    }
    static const long smallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    *i += (size_t)extra + 1;
    return cp;
}

/* Turns TEXT into strokes; on a character the US layout cannot type, says which
 * and returns false. */
static bool plan_text(const struct us_keymap *us, const char *text, struct stroke **strokes_out,
                      size_t *count_out) {
    const unsigned char *s = (const unsigned char *)text;
    size_t len = strlen(text);
    struct stroke *strokes = calloc(len ? len : 1, sizeof *strokes);
    if (!strokes) {
        fprintf(stderr, PROGRAM ": out of memory\n");
        return false;
    }
    size_t count = 0;
    size_t position = 1;
    for (size_t i = 0; i < len; position++) {
        size_t start = i;
        long cp = next_code_point(s, len, &i);
        if (cp < 0) {
            fprintf(stderr, PROGRAM ": the text is not valid UTF-8 at byte %zu\n", start + 1);
            free(strokes);
            return false;
        }
        xkb_keysym_t sym = XKB_KEY_NoSymbol;
        if (cp == '\n')
            sym = XKB_KEY_Return;
        else if (cp == '\t')
            sym = XKB_KEY_Tab;
        else if (cp >= 0x20 && cp != 0x7F)
            sym = xkb_utf32_to_keysym((uint32_t)cp);
        if (sym == XKB_KEY_NoSymbol || !find_key(us, sym, &strokes[count])) {
            if (cp >= 0x20 && cp != 0x7F)
                fprintf(stderr,
                        PROGRAM ": the US layout has no key for '%.*s' (U+%04lX), "
                                "character %zu of the text\n",
                        (int)(i - start), text + start, (unsigned long)cp, position);
            else
                fprintf(stderr,
                        PROGRAM ": the US layout has no key for control character "
                                "U+%04lX, character %zu of the text "
                                "(only newline and tab are typed)\n",
                        (unsigned long)cp, position);
            free(strokes);
            return false;
        }
        count++;
    }
    *strokes_out = strokes;
    *count_out = count;
    return true;
}

/* Turns one NAME like "ctrl+shift+z" into a stroke: modifiers first, the
 * keysym name last. Shift is added by itself when the keysym sits on the
 * shifted level ("key A" is Shift+a). */
static bool plan_key_name(const struct us_keymap *us, const char *name, struct stroke *out) {
    char *copy = strdup(name);
    if (!copy) {
        fprintf(stderr, PROGRAM ": out of memory\n");
        return false;
    }
    xkb_mod_mask_t mods = 0;
    bool ok = false;
    char *part = copy;
    for (;;) {
        char *plus = strchr(part, '+');
        if (!plus) break;
        *plus = '\0';
        if (strcasecmp(part, "ctrl") == 0 || strcasecmp(part, "control") == 0)
            mods |= us->ctrl;
        else if (strcasecmp(part, "shift") == 0)
            mods |= us->shift;
        else if (strcasecmp(part, "alt") == 0)
            mods |= us->alt;
        else if (strcasecmp(part, "super") == 0 || strcasecmp(part, "logo") == 0)
            mods |= us->super;
        else {
            fprintf(stderr,
                    PROGRAM ": unknown modifier '%s' in '%s' "
                            "(known: ctrl, shift, alt, super)\n",
                    part, name);
            goto done;
        }
        part = plus + 1;
    }
    if (*part == '\0') {
        fprintf(stderr, PROGRAM ": no key name in '%s' (write ctrl+plus for the + key)\n", name);
        goto done;
    }
    xkb_keysym_t sym = xkb_keysym_from_name(part, XKB_KEYSYM_NO_FLAGS);
    if (sym == XKB_KEY_NoSymbol) sym = xkb_keysym_from_name(part, XKB_KEYSYM_CASE_INSENSITIVE);
    if (sym == XKB_KEY_NoSymbol) {
        fprintf(stderr, PROGRAM ": '%s' in '%s' is not a key name\n", part, name);
        goto done;
    }
    if (!find_key(us, sym, out)) {
        char sym_name[64];
        xkb_keysym_get_name(sym, sym_name, sizeof sym_name);
        fprintf(stderr, PROGRAM ": the US layout has no key for %s (in '%s')\n", sym_name, name);
        goto done;
    }
    out->mods |= mods;
    ok = true;
done:
    free(copy);
    return ok;
}

/* ---- The virtual pointer interfaces ----
 *
 * Only made, never moved: its presence gives the seat a pointer, and the
 * compositor's own cursor then serves the tests. Described by hand as the
 * keyboard's are; the pointer's requests are listed in their order so that
 * destroy keeps its opcode. */

enum { VP_MOTION_ABSOLUTE = 1, VP_BUTTON = 2, VP_FRAME = 4, VP_DESTROY = 8 };

static const struct wl_message virtual_pointer_requests[] = {
    {"motion", "uff", no_types},   {"motion_absolute", "uuuuu", no_types},
    {"button", "uuu", no_types},   {"axis", "uuf", no_types},
    {"frame", "", no_types},       {"axis_source", "u", no_types},
    {"axis_stop", "uu", no_types}, {"axis_discrete", "uufi", no_types},
    {"destroy", "", no_types},
};

static const struct wl_interface virtual_pointer_interface = {
    "zwlr_virtual_pointer_v1", 1, (int)(sizeof virtual_pointer_requests / sizeof virtual_pointer_requests[0]),
    virtual_pointer_requests,  0, NULL,
};

enum { VPM_CREATE_VIRTUAL_POINTER = 0 }; /* (object wl_seat, allow null; new_id zwlr_virtual_pointer_v1) */

static const struct wl_interface *create_virtual_pointer_types[] = {
    &wl_seat_interface,
    &virtual_pointer_interface,
};

static const struct wl_message virtual_pointer_manager_requests[] = {
    {"create_virtual_pointer", "?on", create_virtual_pointer_types},
    {"destroy", "", no_types},
};

static const struct wl_interface virtual_pointer_manager_interface = {
    "zwlr_virtual_pointer_manager_v1",
    1,
    (int)(sizeof virtual_pointer_manager_requests / sizeof virtual_pointer_manager_requests[0]),
    virtual_pointer_manager_requests,
    0,
    NULL,
};

/* ---- Talking to the compositor ---- */

struct client {
    struct wl_display *display;
    struct wl_registry *registry;
    struct wl_seat *seat;
    uint32_t seat_capabilities; /* as the seat last announced them */
    struct wl_proxy *keyboard_manager;
    struct xdg_activation_v1 *activation;
    struct wl_proxy *keyboard;
    struct wl_proxy *pointer_manager;
    struct wl_proxy *pointer;
    struct timespec start;
    uint32_t last_time;
    bool any_time;
};

static void seat_capabilities(void *data, struct wl_seat *seat, uint32_t capabilities) {
    (void)seat;
    ((struct client *)data)->seat_capabilities = capabilities;
}

static void seat_name(void *data, struct wl_seat *seat, const char *name) {
    (void)data;
    (void)seat;
    (void)name;
}

static const struct wl_seat_listener seat_listener = {
    .capabilities = seat_capabilities,
    .name = seat_name,
};

static void registry_global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                            uint32_t version) {
    struct client *c = data;
    (void)version; /* version 1 of each is all the tool uses */
    if (strcmp(interface, wl_seat_interface.name) == 0 && !c->seat) {
        c->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
        if (c->seat) wl_seat_add_listener(c->seat, &seat_listener, c);
    } else if (strcmp(interface, virtual_keyboard_manager_interface.name) == 0 && !c->keyboard_manager)
        c->keyboard_manager = wl_registry_bind(registry, name, &virtual_keyboard_manager_interface, 1);
    else if (strcmp(interface, virtual_pointer_manager_interface.name) == 0 && !c->pointer_manager)
        c->pointer_manager = wl_registry_bind(registry, name, &virtual_pointer_manager_interface, 1);
    else if (strcmp(interface, xdg_activation_v1_interface.name) == 0 && !c->activation)
        c->activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
}

static void registry_global_remove(void *data, struct wl_registry *registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {
    .global = registry_global,
    .global_remove = registry_global_remove,
};

/* Says why the connection failed: a protocol error names the object and code. */
static void report_wayland_failure(struct client *c, const char *doing) {
    int err = c->display ? wl_display_get_error(c->display) : 0;
    if (err == EPROTO) {
        const struct wl_interface *iface = NULL;
        uint32_t id = 0;
        uint32_t code = wl_display_get_protocol_error(c->display, &iface, &id);
        fprintf(stderr, PROGRAM ": the compositor raised protocol error %u on %s#%u while %s\n", code,
                iface ? iface->name : "an unknown object", id, doing);
    } else if (err != 0) {
        fprintf(stderr, PROGRAM ": the Wayland connection failed while %s: %s\n", doing, strerror(err));
    } else if (errno != 0) {
        fprintf(stderr, PROGRAM ": the Wayland connection failed while %s: %s\n", doing, strerror(errno));
    } else {
        fprintf(stderr, PROGRAM ": the Wayland connection failed while %s\n", doing);
    }
}

static long ms_since(const struct timespec *from) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long)(now.tv_sec - from->tv_sec) * 1000 + (now.tv_nsec - from->tv_nsec) / 1000000;
}

/* Sends what is queued, waiting while the socket is full rather than failing:
 * a long text with no delay can queue faster than the compositor reads. */
static bool flush_all(struct client *c) {
    while (wl_display_flush(c->display) == -1) {
        if (errno != EAGAIN) return false;
        struct pollfd p = {.fd = wl_display_get_fd(c->display), .events = POLLOUT};
        if (poll(&p, 1, ANSWER_TIMEOUT_MS) == 0) {
            errno = ETIMEDOUT;
            return false;
        }
    }
    return true;
}

/* Dispatches events until *flag turns true, or fails after ANSWER_TIMEOUT_MS. */
static bool wait_for(struct client *c, const bool *flag, const char *doing) {
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (!*flag) {
        while (wl_display_prepare_read(c->display) != 0) {
            if (wl_display_dispatch_pending(c->display) == -1) goto failed;
            if (*flag) return true;
        }
        if (!flush_all(c)) {
            wl_display_cancel_read(c->display);
            goto failed;
        }
        long left = ANSWER_TIMEOUT_MS - ms_since(&start);
        struct pollfd p = {.fd = wl_display_get_fd(c->display), .events = POLLIN};
        int ready = left > 0 ? poll(&p, 1, (int)left) : 0;
        if (ready <= 0) {
            wl_display_cancel_read(c->display);
            if (ready == -1 && errno == EINTR) continue;
            if (ready == 0) {
                fprintf(stderr, PROGRAM ": the compositor did not answer within %d ms while %s\n",
                        ANSWER_TIMEOUT_MS, doing);
                return false;
            }
            goto failed;
        }
        if (wl_display_read_events(c->display) == -1 || wl_display_dispatch_pending(c->display) == -1)
            goto failed;
    }
    return true;
failed:
    report_wayland_failure(c, doing);
    return false;
}

static void sync_done(void *data, struct wl_callback *callback, uint32_t serial) {
    (void)serial;
    *(bool *)data = true;
    wl_callback_destroy(callback);
}

static const struct wl_callback_listener sync_listener = {.done = sync_done};

/* A round trip: the compositor answers a sync only after it has handled every
 * request sent before it, so on return every key has reached it. */
static bool round_trip(struct client *c, const char *doing) {
    bool done = false;
    struct wl_callback *callback = wl_display_sync(c->display);
    if (!callback) {
        report_wayland_failure(c, doing);
        return false;
    }
    wl_callback_add_listener(callback, &sync_listener, &done);
    return wait_for(c, &done, doing);
}

static bool client_connect(struct client *c) {
    memset(c, 0, sizeof *c);
    clock_gettime(CLOCK_MONOTONIC, &c->start);
    /* Refuse to guess a socket: falling back to a default display could type into
     * a desktop session that the test never meant to touch. */
    const char *name = getenv("WAYLAND_DISPLAY");
    if ((!name || !*name) && !getenv("WAYLAND_SOCKET")) {
        fprintf(stderr, PROGRAM ": WAYLAND_DISPLAY is not set\n");
        return false;
    }
    c->display = wl_display_connect(NULL);
    if (!c->display) {
        fprintf(stderr, PROGRAM ": cannot connect to the Wayland display '%s': %s\n",
                name ? name : "(WAYLAND_SOCKET)", strerror(errno));
        return false;
    }
    c->registry = wl_display_get_registry(c->display);
    wl_registry_add_listener(c->registry, &registry_listener, c);
    if (!round_trip(c, "listing the compositor's interfaces")) return false;
    /* A second round trip brings the events of what was bound: the seat's capabilities. */
    return round_trip(c, "reading the seat's capabilities");
}

static void client_disconnect(struct client *c) {
    if (c->pointer)
        wl_proxy_marshal_flags(c->pointer, VP_DESTROY, NULL, wl_proxy_get_version(c->pointer),
                               WL_MARSHAL_FLAG_DESTROY);
    if (c->pointer_manager)
        wl_proxy_marshal_flags(c->pointer_manager, 1, NULL, wl_proxy_get_version(c->pointer_manager),
                               WL_MARSHAL_FLAG_DESTROY);
    if (c->keyboard)
        wl_proxy_marshal_flags(c->keyboard, VK_DESTROY, NULL, wl_proxy_get_version(c->keyboard),
                               WL_MARSHAL_FLAG_DESTROY);
    if (c->keyboard_manager) wl_proxy_destroy(c->keyboard_manager); /* version 1 has no destroy request */
    if (c->activation) xdg_activation_v1_destroy(c->activation);
    if (c->seat) wl_seat_destroy(c->seat);
    if (c->registry) wl_registry_destroy(c->registry);
    if (c->display) {
        wl_display_flush(c->display);
        wl_display_disconnect(c->display);
    }
}

/* Event times in ms since the program started, each later than the one before. */
static uint32_t next_time(struct client *c) {
    uint32_t t = (uint32_t)ms_since(&c->start);
    if (c->any_time && t <= c->last_time) t = c->last_time + 1;
    c->last_time = t;
    c->any_time = true;
    return t;
}

/* Hands the compositor the US keymap as text in a sealed memory file; the size
 * counts the terminating NUL, which the receiver relies on to read it as a string. */
static bool send_keymap(struct client *c, const struct us_keymap *us) {
    char *text = xkb_keymap_get_as_string(us->keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (!text) {
        fprintf(stderr, PROGRAM ": could not write out the US keymap\n");
        return false;
    }
    size_t size = strlen(text) + 1;
    int fd = memfd_create("quillmere-us-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd == -1) {
        fprintf(stderr, PROGRAM ": memfd_create failed: %s\n", strerror(errno));
        free(text);
        return false;
    }
    size_t written = 0;
    while (written < size) {
        ssize_t n = write(fd, text + written, size - written);
        if (n == -1 && errno == EINTR) continue;
        if (n <= 0) {
            fprintf(stderr, PROGRAM ": could not write the keymap file: %s\n", strerror(errno));
            close(fd);
            free(text);
            return false;
        }
        written += (size_t)n;
    }
    free(text);
    /* The compositor maps the file; sealing it keeps it from changing under that mapping. */
    (void)fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    /* The library duplicates the descriptor when it queues the request. */
    wl_proxy_marshal_flags(c->keyboard, VK_KEYMAP, NULL, wl_proxy_get_version(c->keyboard), 0,
                           (uint32_t)WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
    close(fd);
    return true;
}

static void send_modifiers(struct client *c, xkb_mod_mask_t depressed) {
    wl_proxy_marshal_flags(c->keyboard, VK_MODIFIERS, NULL, wl_proxy_get_version(c->keyboard), 0,
                           (uint32_t)depressed, (uint32_t)0, (uint32_t)0, (uint32_t)0);
}

static void send_key(struct client *c, uint32_t evdev_code, enum wl_keyboard_key_state state) {
    wl_proxy_marshal_flags(c->keyboard, VK_KEY, NULL, wl_proxy_get_version(c->keyboard), 0, next_time(c),
                           evdev_code, (uint32_t)state);
}

static void pause_ms(long ms) {
    if (ms <= 0) return;
    struct timespec t = {.tv_sec = ms / 1000, .tv_nsec = (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) == -1 && errno == EINTR) {
    }
}

/* Connects and puts a virtual keyboard with the US keymap on the seat.
 *
 * A program that has focus can take keys only once it holds a keyboard object
 * of its own, and it asks for one only when the seat announces that it has a
 * keyboard. Where ours is the seat's only keyboard (a headless compositor has
 * none of its own), that announcement goes out when ours appears, and keys sent
 * at once would reach the compositor before the program has asked: the first
 * ones would be lost. So then the run waits `settle_ms` before its first key. */
static bool open_keyboard(struct client *c, const struct us_keymap *us, long settle_ms) {
    if (!client_connect(c)) return false;
    if (!c->seat) {
        fprintf(stderr, PROGRAM ": the compositor offers no wl_seat\n");
        return false;
    }
    if (!c->keyboard_manager) {
        fprintf(stderr, PROGRAM ": the compositor does not offer %s\n",
                virtual_keyboard_manager_interface.name);
        return false;
    }
    bool seat_had_keyboard = (c->seat_capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    c->keyboard =
        wl_proxy_marshal_flags(c->keyboard_manager, VKM_CREATE_VIRTUAL_KEYBOARD, &virtual_keyboard_interface,
                               wl_proxy_get_version(c->keyboard_manager), 0, c->seat, NULL);
    if (!c->keyboard) {
        report_wayland_failure(c, "creating the virtual keyboard");
        return false;
    }
    if (!send_keymap(c, us)) return false;
    if (!round_trip(c, "sending the keymap")) return false;
    if (!seat_had_keyboard) pause_ms(settle_ms);
    return true;
}

/* Presses the strokes one after another. With `release_mods_each`, the modifier
 * state goes back to none after each key (key names are separate chords); else
 * it changes only when the next character needs another one, as a person holds
 * Shift across "ABC". */
static int press_strokes(const struct us_keymap *us, const struct stroke *strokes, size_t count,
                         bool release_mods_each, long delay_ms, long settle_ms) {
    struct client c;
    int status = EXIT_WAYLAND;
    if (!open_keyboard(&c, us, settle_ms)) goto out;

    xkb_mod_mask_t held = 0;
    for (size_t i = 0; i < count; i++) {
        const struct stroke *s = &strokes[i];
        if (s->mods != held) {
            send_modifiers(&c, s->mods);
            held = s->mods;
        }
        send_key(&c, s->evdev_code, WL_KEYBOARD_KEY_STATE_PRESSED);
        send_key(&c, s->evdev_code, WL_KEYBOARD_KEY_STATE_RELEASED);
        if (release_mods_each && held != 0) {
            send_modifiers(&c, 0);
            held = 0;
        }
        if (!flush_all(&c)) {
            report_wayland_failure(&c, "sending keys");
            goto out;
        }
        pause_ms(delay_ms);
    }
    if (held != 0) send_modifiers(&c, 0);
    if (!round_trip(&c, "waiting for the compositor to take the keys")) goto out;
    status = EXIT_SUCCESS;
out:
    client_disconnect(&c);
    return status;
}

static volatile sig_atomic_t stop_requested;

static void request_stop(int signal_number) {
    (void)signal_number;
    stop_requested = 1;
}

/* Keeps a keyboard on the seat until SIGTERM or SIGINT. With it, the seat never
 * loses its keyboard between two runs of the other commands: the focused
 * program keeps its keyboard focus (and an input method its state) across them,
 * and they need no settling wait. Prints "ready" once the keyboard is there. */
static int hold_keyboard(const struct us_keymap *us) {
    struct client c;
    int status = EXIT_WAYLAND;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = request_stop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, NULL);
    sigaction(SIGINT, &action, NULL);
    /* The signals stay blocked except inside the wait below, which they end: one that
     * comes between the check of stop_requested and the wait is not missed. */
    sigset_t stop_signals, waiting_mask;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    sigprocmask(SIG_BLOCK, &stop_signals, &waiting_mask);
    sigdelset(&waiting_mask, SIGTERM);
    sigdelset(&waiting_mask, SIGINT);
    if (!open_keyboard(&c, us, 0)) goto out;
    if (!c.pointer_manager) {
        fprintf(stderr, PROGRAM ": the compositor does not offer %s\n",
                virtual_pointer_manager_interface.name);
        goto out;
    }
    c.pointer = wl_proxy_marshal_flags(c.pointer_manager, VPM_CREATE_VIRTUAL_POINTER,
                                       &virtual_pointer_interface, 1, 0, c.seat, NULL);
    if (!c.pointer || !round_trip(&c, "putting a pointer on the seat")) goto out;
    if (printf("ready\n") < 0 || fflush(stdout) != 0) {
        fprintf(stderr, PROGRAM ": could not write to stdout: %s\n", strerror(errno));
        goto out;
    }
    while (!stop_requested) {
        while (wl_display_prepare_read(c.display) != 0) {
            if (wl_display_dispatch_pending(c.display) == -1) {
                report_wayland_failure(&c, "holding the keyboard");
                goto out;
            }
        }
        if (!flush_all(&c)) {
            wl_display_cancel_read(c.display);
            report_wayland_failure(&c, "holding the keyboard");
            goto out;
        }
        struct pollfd p = {.fd = wl_display_get_fd(c.display), .events = POLLIN};
        int ready = ppoll(&p, 1, NULL, &waiting_mask);
        if (ready <= 0) {
            wl_display_cancel_read(c.display);
            if (ready == -1 && errno != EINTR) {
                report_wayland_failure(&c, "holding the keyboard");
                goto out;
            }
            continue;
        }
        if (wl_display_read_events(c.display) == -1 || wl_display_dispatch_pending(c.display) == -1) {
            /* The compositor has gone away: nothing is left to hold. */
            report_wayland_failure(&c, "holding the keyboard");
            goto out;
        }
    }
    status = EXIT_SUCCESS;
out:
    client_disconnect(&c);
    return status;
}

struct token_answer {
    char *value;
    bool done;
};

static void token_done(void *data, struct xdg_activation_token_v1 *token, const char *value) {
    (void)token;
    struct token_answer *answer = data;
    free(answer->value);
    answer->value = strdup(value ? value : "");
    answer->done = true;
}

static const struct xdg_activation_token_v1_listener token_listener = {.done = token_done};

static int print_token(const char *app_id) {
    struct client c;
    int status = EXIT_WAYLAND;
    struct xdg_activation_token_v1 *token = NULL;
    struct token_answer answer = {NULL, false};
    if (!client_connect(&c)) goto out;
    if (!c.activation) {
        fprintf(stderr, PROGRAM ": the compositor does not offer %s\n", xdg_activation_v1_interface.name);
        goto out;
    }
    token = xdg_activation_v1_get_activation_token(c.activation);
    if (!token) {
        report_wayland_failure(&c, "asking for an activation token");
        goto out;
    }
    xdg_activation_token_v1_add_listener(token, &token_listener, &answer);
    if (app_id) xdg_activation_token_v1_set_app_id(token, app_id);
    /* No serial and no surface: the token stands for a launch that no input
     * event of this client started, which is what a test starting a program is. */
    xdg_activation_token_v1_commit(token);
    if (!wait_for(&c, &answer.done, "waiting for the activation token")) goto out;
    if (!answer.value || !*answer.value) {
        fprintf(stderr, PROGRAM ": the compositor sent an empty activation token\n");
        goto out;
    }
    if (printf("%s\n", answer.value) < 0 || fflush(stdout) != 0) {
        fprintf(stderr, PROGRAM ": could not write the token: %s\n", strerror(errno));
        goto out;
    }
    status = EXIT_SUCCESS;
out:
    if (token) xdg_activation_token_v1_destroy(token);
    free(answer.value);
    client_disconnect(&c);
    return status;
}

/* ---- The pointer's own steps ----
 *
 * Moves and presses go through a pointer of this run's own, as a real mouse's
 * do, so that the compositor treats a move with a button held as a drag of
 * what was pressed (its cursor commands do not: they reach the pressed window
 * only after the release). */

struct pointer_step {
    enum { STEP_MOVE, STEP_PRESS, STEP_RELEASE } kind;
    uint32_t x, y, button;
};

static bool parse_number(const char *text, uint32_t limit, uint32_t *out) {
    char *end = NULL;
    errno = 0;
    unsigned long value = strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || end == text || value > limit) return false;
    *out = (uint32_t)value;
    return true;
}

/* Reads the steps after "pointer W H"; false (with a message) on a malformed one. */
static bool plan_pointer(int argc, char **argv, uint32_t width, uint32_t height, struct pointer_step *steps,
                         size_t *count) {
    static const uint32_t buttons[] = {0, BTN_LEFT, BTN_MIDDLE, BTN_RIGHT};
    *count = 0;
    for (int i = 0; i < argc;) {
        struct pointer_step *step = &steps[(*count)++];
        if (strcmp(argv[i], "move") == 0 && i + 2 < argc) {
            step->kind = STEP_MOVE;
            if (!parse_number(argv[i + 1], width - 1, &step->x) ||
                !parse_number(argv[i + 2], height - 1, &step->y)) {
                fprintf(stderr, PROGRAM ": no place %s,%s in a layout of %ux%u\n", argv[i + 1], argv[i + 2],
                        width, height);
                return false;
            }
            i += 3;
        } else if ((strcmp(argv[i], "press") == 0 || strcmp(argv[i], "release") == 0) && i + 1 < argc) {
            uint32_t n = 0;
            if (!parse_number(argv[i + 1], 3, &n) || n == 0) {
                fprintf(stderr, PROGRAM ": no button %s (1 left, 2 middle, 3 right)\n", argv[i + 1]);
                return false;
            }
            step->kind = argv[i][0] == 'p' ? STEP_PRESS : STEP_RELEASE;
            step->button = buttons[n];
            i += 2;
        } else {
            fprintf(stderr, PROGRAM ": a pointer step is 'move X Y', 'press N' or 'release N', not '%s'\n",
                    argv[i]);
            return false;
        }
    }
    return true;
}

static int run_pointer(const struct pointer_step *steps, size_t count, uint32_t width, uint32_t height,
                       long delay_ms) {
    struct client c;
    int status = EXIT_WAYLAND;
    if (!client_connect(&c)) goto out;
    if (!c.seat || !c.pointer_manager) {
        fprintf(stderr, PROGRAM ": the compositor offers no %s\n",
                c.seat ? virtual_pointer_manager_interface.name : "wl_seat");
        goto out;
    }
    c.pointer = wl_proxy_marshal_flags(c.pointer_manager, VPM_CREATE_VIRTUAL_POINTER,
                                       &virtual_pointer_interface, 1, 0, c.seat, NULL);
    if (!c.pointer || !round_trip(&c, "putting a pointer on the seat")) goto out;
    for (size_t i = 0; i < count; i++) {
        const uint32_t time = next_time(&c);
        if (steps[i].kind == STEP_MOVE)
            wl_proxy_marshal_flags(c.pointer, VP_MOTION_ABSOLUTE, NULL, 1, 0, time, steps[i].x, steps[i].y,
                                   width, height);
        else
            wl_proxy_marshal_flags(c.pointer, VP_BUTTON, NULL, 1, 0, time, steps[i].button,
                                   (uint32_t)(steps[i].kind == STEP_PRESS
                                                  ? WL_POINTER_BUTTON_STATE_PRESSED
                                                  : WL_POINTER_BUTTON_STATE_RELEASED));
        wl_proxy_marshal_flags(c.pointer, VP_FRAME, NULL, 1, 0);
        if (!flush_all(&c)) {
            report_wayland_failure(&c, "moving the pointer");
            goto out;
        }
        pause_ms(delay_ms);
    }
    if (round_trip(&c, "moving the pointer")) status = EXIT_SUCCESS;
out:
    client_disconnect(&c);
    return status;
}

/* ---- Command line ---- */

static void usage(FILE *to) {
    fputs("usage: " PROGRAM " type TEXT\n"
          "       " PROGRAM " key NAME [NAME...]    e.g. Return BackSpace ctrl+a shift+Left\n"
          "       " PROGRAM " token [APP_ID]\n"
          "       " PROGRAM " pointer W H STEP...   STEP: move X Y | press N | release N\n"
          "       " PROGRAM " hold                  keep a keyboard on the seat until SIGTERM\n"
          "Types into the focused window through a virtual keyboard with the US layout.\n"
          "QUILLMERE_KEY_DELAY_MS       pause after each key (default 8)\n"
          "QUILLMERE_KEY_SETTLE_MS      pause before the first key when the seat had no\n"
          "                             keyboard before this run (default 200)\n",
          to);
}

/* Reads a pause in ms from the environment variable `name`. */
static bool env_ms(const char *name, long fallback, long *out) {
    const char *v = getenv(name);
    *out = fallback;
    if (!v || !*v) return true;
    char *end = NULL;
    errno = 0;
    long ms = strtol(v, &end, 10);
    if (errno != 0 || *end != '\0' || ms < 0 || ms > 60000) {
        fprintf(stderr, PROGRAM ": %s must be a whole number of ms from 0 to 60000, not '%s'\n", name, v);
        return false;
    }
    *out = ms;
    return true;
}

int main(int argc, char **argv) {
    if (argc >= 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
        usage(stdout);
        return EXIT_SUCCESS;
    }
    if (argc < 2) {
        usage(stderr);
        return EXIT_USAGE;
    }
    const char *command = argv[1];

    if (strcmp(command, "token") == 0) {
        if (argc > 3) {
            usage(stderr);
            return EXIT_USAGE;
        }
        return print_token(argc == 3 ? argv[2] : NULL);
    }

    if (strcmp(command, "pointer") == 0) {
        uint32_t width = 0, height = 0;
        long delay_ms;
        if (argc < 5 || !parse_number(argv[2], 65535, &width) || !parse_number(argv[3], 65535, &height) ||
            width == 0 || height == 0 || !env_ms("QUILLMERE_KEY_DELAY_MS", 8, &delay_ms)) {
            usage(stderr);
            return EXIT_USAGE;
        }
        struct pointer_step *steps = calloc((size_t)argc, sizeof *steps);
        size_t count = 0;
        int status = EXIT_USAGE;
        if (steps && plan_pointer(argc - 4, argv + 4, width, height, steps, &count))
            status = run_pointer(steps, count, width, height, delay_ms);
        free(steps);
        return status;
    }

    bool typing = strcmp(command, "type") == 0;
    bool keys = strcmp(command, "key") == 0;
    bool hold = strcmp(command, "hold") == 0;
    if ((!typing && !keys && !hold) || (typing && argc != 3) || (keys && argc < 3) || (hold && argc != 2)) {
        usage(stderr);
        return EXIT_USAGE;
    }
    long delay_ms, settle_ms;
    if (!env_ms("QUILLMERE_KEY_DELAY_MS", 8, &delay_ms) ||
        !env_ms("QUILLMERE_KEY_SETTLE_MS", 200, &settle_ms))
        return EXIT_USAGE;

    struct us_keymap us;
    if (!us_keymap_load(&us)) {
        us_keymap_free(&us);
        return EXIT_WAYLAND;
    }
    struct stroke *strokes = NULL;
    size_t count = 0;
    int status = EXIT_USAGE;
    if (hold) {
        status = hold_keyboard(&us);
        goto out;
    }
    if (typing) {
        if (!plan_text(&us, argv[2], &strokes, &count)) goto out;
    } else {
        count = (size_t)(argc - 2);
        strokes = calloc(count, sizeof *strokes);
        if (!strokes) {
            fprintf(stderr, PROGRAM ": out of memory\n");
            goto out;
        }
        for (size_t i = 0; i < count; i++)
            if (!plan_key_name(&us, argv[2 + i], &strokes[i])) goto out;
    }
    status = press_strokes(&us, strokes, count, keys, delay_ms, settle_ms);
out:
    free(strokes);
    us_keymap_free(&us);
    return status;
}
