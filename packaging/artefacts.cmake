# The release artefacts: each line is the kind of build that makes it (linux-
# and the Debian architecture, windows, wasi: CMakeLists.txt here says which
# kind a build is), the script in
# packaging/ that makes it, and its file name. Every build puts its own into
# one folder, CONSOLE_PROGRAMS_ARTEFACTS_DIR, and SHA256SUMS there covers every
# artefact of this list the folder holds, in this order. A new artefact is one
# more line here and its script.
set(release_artefacts
    "linux-amd64|make-deb|console-programs_${PROJECT_VERSION}_amd64.deb"
    "linux-amd64|make-tarball|console-programs-${PROJECT_VERSION}-linux-x86_64.tar.xz"
    "linux-arm64|make-deb|console-programs_${PROJECT_VERSION}_arm64.deb"
    "linux-arm64|make-tarball|console-programs-${PROJECT_VERSION}-linux-aarch64.tar.xz"
    "linux-armhf|make-deb|console-programs_${PROJECT_VERSION}_armhf.deb"
    "linux-armhf|make-tarball|console-programs-${PROJECT_VERSION}-linux-armv6l.tar.xz"
    "windows|make-zip|console-programs-${PROJECT_VERSION}-windows-x86_64.zip"
    "windows|make-msi|console-programs-${PROJECT_VERSION}-windows-x86_64.msi"
    "windows|make-user-msi|console-programs-${PROJECT_VERSION}-windows-x86_64-user.msi"
    "wasi|make-wasi-zip|console-programs-${PROJECT_VERSION}-wasm32-wasi.zip"
    "wasi|make-web-zip|console-programs-${PROJECT_VERSION}-web.zip")
