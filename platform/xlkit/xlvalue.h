/* The value record shared by the add-in kit and the host, and the one callback between them. Plain C so that
 * both sides agree on the layout whatever compiled them. */
#ifndef VX_XLKIT_XLVALUE_H
#define VX_XLKIT_XLVALUE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Type bits, tested one by one; a text is (type & XLT_KIND_MASK) == XLT_STR. */
enum {
    XLT_NUM = 0x1,
    XLT_STR = 0x2,
    XLT_BOOL = 0x4,
    XLT_REF = 0x8,
    XLT_ERR = 0x10,
    XLT_MULTI = 0x40,
    XLT_MISSING = 0x80,
    XLT_NIL = 0x100,
    XLT_INT = 0x800,
    XLT_KIND_MASK = 0xfff,
    XLBIT_HOSTFREE = 0x1000, /* lent by the host: must be handed back through XLFN_FREE */
    XLBIT_ADDINFREE = 0x4000 /* never set by this kit; a result carrying it is refused */
};

/* Error codes as the host shows them: #NULL! #DIV/0! #VALUE! #REF! #NAME? #NUM! #N/A */
enum {
    XLERR_NULL = 0,
    XLERR_DIV0 = 7,
    XLERR_VALUE = 15,
    XLERR_REF = 23,
    XLERR_NAME = 29,
    XLERR_NUM = 36,
    XLERR_NA = 42
};

/* Return codes of the callback. */
enum {
    XLRET_SUCCESS = 0,
    XLRET_INVALID_FUNCTION = 2,
    XLRET_INVALID_COUNT = 4,
    XLRET_INVALID_VALUE = 8,
    XLRET_FAILED = 32
};

/* The closed list of host functions. */
enum {
    XLFN_CALLER = 89, /* reference of the calling range; an error value outside a cell */
    XLFN_GET_WORKSPACE = 186, /* with the integer 4 and no result: fails when called from a cell */
    XLFN_REGISTER = 149,
    XLFN_UNREGISTER = 201,
    XLFN_FREE = 0x4000,
    XLFN_COERCE = 0x4002,
    XLFN_FUNC_WIZARD = 0x7F00, /* boolean: the function wizard is evaluating the call */
    XLFN_MESSAGE = 0x8000 | 122 /* status bar: boolean show, text */
};

/* One rectangular area: rows and columns from 0, ends exclusive. */
typedef struct XLRef {
    uint64_t sheetId;
    int32_t rowFirst, rowEnd, colFirst, colEnd;
} XLRef;

typedef struct XLValue {
    uint32_t type;
    uint32_t lease; /* the host's mark on a value it lent (with XLBIT_HOSTFREE); 0 otherwise */
    union {
        double num;
        struct {
            const char* bytes; /* UTF-8, NUL-terminated, len bytes before the NUL */
            uint32_t len;
        } str;
        int32_t boolean;
        int32_t err;
        int16_t w;
        XLRef ref;
        struct {
            struct XLValue* items; /* row-major; elements never carry XLBIT_HOSTFREE */
            int32_t rows, cols;
        } multi;
    } v;
} XLValue;

/* 0 = success. A null result means the caller wants no answer. */
typedef int (*XLHostCall)(int fn, XLValue* result, int argc, const XLValue* const* argv);

/* Exported by libxlkit.so; a null callback makes every call answer XLRET_FAILED. */
void XLHost_Install(XLHostCall call);

#ifdef __cplusplus
}
#endif

#endif
