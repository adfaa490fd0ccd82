// The version texts a program or library of the suite carries, as the system's version resources
// did: a section ".kxversion" of the ELF file holding "name=value" lines, the names being the
// resource's query paths. One translation, Russian with code page 1251, as the suite's own files
// had.
#pragma once

#define KX_VERSION_SECTION ".kxversion"
#define KX_VERSION_TRANSLATION "041904E3"

// Put once into one source of a program or shared library.
#define KX_VERSION_INFO(fileVersion, productVersion)                                              \
  extern "C" __attribute__((used, section(KX_VERSION_SECTION), visibility("hidden")))            \
  const char kxVersionInfo[] = "\\VarFileInfo\\Translation=" KX_VERSION_TRANSLATION "\n"          \
                               "\\StringFileInfo\\" KX_VERSION_TRANSLATION "\\FileVersion=" fileVersion "\n" \
                               "\\StringFileInfo\\" KX_VERSION_TRANSLATION "\\ProductVersion=" productVersion "\n";
