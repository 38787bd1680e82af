#pragma once

// The student whose runs of the update installer the tests make. Started
// with root's rights the installer holds itself to an administrator's rules
// whoever started it, so where the tests run as root a student's own run is
// made as the user nobody: the folders it uses are handed to that user, and
// the test process takes that user's identity while it starts the run (or
// the program that starts it). Run by anyone else, the student is that user
// and nothing changes hands.

#include <QDirIterator>
#include <QFile>
#include <QString>

#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct StudentAccount
{
    uid_t uid = 0;
    gid_t gid = 0;
};

inline StudentAccount studentAccount()
{
    if (::geteuid() != 0)
        return {::getuid(), ::getgid()};
    const passwd *nobody = ::getpwnam("nobody");
    return nobody ? StudentAccount{nobody->pw_uid, nobody->pw_gid} : StudentAccount{65534, 65534};
}

// Hands `tree` (the folder or file and everything in it, links as links) to
// the student. A file with more than one name is left as it is: it may be
// one of the build's own files, linked in. True when all went over, or
// nothing was to be done.
inline bool handToStudent(const QString &tree)
{
    if (::geteuid() != 0)
        return true;
    const StudentAccount student = studentAccount();
    bool handed = ::lchown(QFile::encodeName(tree).constData(), student.uid, student.gid) == 0;
    QDirIterator it(tree, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray path = QFile::encodeName(it.next());
        struct stat st
        {
        };
        if (::lstat(path.constData(), &st) == 0 && !S_ISDIR(st.st_mode) && st.st_nlink > 1)
            continue;
        handed = ::lchown(path.constData(), student.uid, student.gid) == 0 && handed;
    }
    return handed;
}

// For its span the test process is the student (where it runs as root), so
// that every process it starts meanwhile is the student's alone; root's
// identity comes back at its end.
class AsStudent
{
public:
    AsStudent()
    {
        if (::geteuid() != 0)
            return;
        m_switched = true;
        m_groups.resize(std::size_t(std::max(0, ::getgroups(0, nullptr))));
        if (::getgroups(int(m_groups.size()), m_groups.data()) < 0)
            m_groups.clear();
        const StudentAccount student = studentAccount();
        m_ok = ::setgroups(1, &student.gid) == 0 && ::setresgid(student.gid, student.gid, 0) == 0 &&
               ::setresuid(student.uid, student.uid, 0) == 0;
    }
    ~AsStudent()
    {
        if (!m_switched)
            return;
        (void)::setresuid(0, 0, 0);
        (void)::setresgid(0, 0, 0);
        (void)::setgroups(m_groups.size(), m_groups.data());
    }
    AsStudent(const AsStudent &) = delete;
    AsStudent &operator=(const AsStudent &) = delete;
    // False when the identity could not be taken.
    bool ok() const { return m_ok; }

private:
    bool m_switched = false;
    bool m_ok = true;
    std::vector<gid_t> m_groups;
};
