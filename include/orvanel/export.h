/** \file
 * What liborvanel exports: every other symbol of the library is hidden. */
#ifndef ORVANEL_EXPORT_H
#define ORVANEL_EXPORT_H

/** \def ORVANEL_API
 * Marks a declaration that liborvanel exports: default visibility where the compiler has it
 * (GCC and clang), empty elsewhere. */
#if defined(__GNUC__)
#define ORVANEL_API __attribute__((visibility("default")))
#else
#define ORVANEL_API
#endif

#endif
