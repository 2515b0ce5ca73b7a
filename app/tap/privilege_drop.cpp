#include "privilege_drop.h"

#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vantrel::app {
namespace {

// A positive id from the environment sudo leaves; none otherwise.
bool IdFrom(const char* name, unsigned long& id)
{
    const char* text = std::getenv(name);
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    id = std::strtoul(text, &end, 10);
    return errno == 0 && *end == '\0' && id > 0 && id < 0xFFFFFFFFul;
}

bool Failed(const char* step, std::string* error)
{
    *error =
        std::string("cannot give up the privileges it started with (") + step + "): " + std::strerror(errno);
    return false;
}

}  // namespace

bool DropPrivileges(std::string* error)
{
    if (geteuid() == 0 || getuid() == 0) {
        unsigned long uid = 0;
        unsigned long gid = 0;
        if (!IdFrom("SUDO_UID", uid) || !IdFrom("SUDO_GID", gid)) {
            const passwd* nobody = getpwnam("nobody");
            uid = nobody ? nobody->pw_uid : 65534;
            gid = nobody ? nobody->pw_gid : 65534;
        }
        if (setgroups(0, nullptr) != 0) return Failed("groups", error);
        if (setresgid(static_cast<gid_t>(gid), static_cast<gid_t>(gid), static_cast<gid_t>(gid)) != 0)
            return Failed("group", error);
        if (setresuid(static_cast<uid_t>(uid), static_cast<uid_t>(uid), static_cast<uid_t>(uid)) != 0)
            return Failed("user", error);
    }
    // A non-root start may hold capabilities from the program file (setcap),
    // and root's are cleared by the change of user only when no flag keeps them.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capset, &header, none) != 0) return Failed("capabilities", error);
    if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL)
        return Failed("ambient capabilities", error);
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return Failed("no new privileges", error);
    return true;
}

}  // namespace vantrel::app
