// Marks the calls of the bitmap and memory-block layer. The layer is one shared library
// (libkxgdi.so) so that every module of a process, the programs and the libraries they load, sees
// one handle table, as a process sees one set of GDI objects.
#pragma once

#define KX_GDI_API __attribute__((visibility("default")))
