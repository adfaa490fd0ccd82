#include "install/common/file_types.h"

#include "install/common/prefix_files.h"
#include "install/common/setup_script.h"

namespace kxinstall {

bool FileTypeOffered(const TFileType& type, uint32_t versionCode, bool client) {
    if (!*type.mimeType || !FindPrefixFile(type.entry)) return false;
    const bool voice = versionCode & kPackageVoice;
    if (type.bit == 0x02) return voice;
    if (type.bit == 0x20) return voice && !client;
    if (type.bit == 0x40) return !(versionCode & kPackageNoSchedule);
    return true;
}

}  // namespace kxinstall
