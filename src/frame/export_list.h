// The export table: one row per exported entry point, ordinal and name.
// The ordinal lookup, the linker's version script and the tests all read this
// list, so ordinals cannot drift. Keep it in ordinal order.
//
// QV_EXPORT(ordinal, NAME)
QV_EXPORT(1, GETVBEVER)
QV_EXPORT(2, SETVESAMODE)
QV_EXPORT(3, SETMODE)
QV_EXPORT(4, GETMODE)
QV_EXPORT(5, GETMODEINFO)
QV_EXPORT(6, SETPARAMS)
QV_EXPORT(7, SETVIRTUAL)
QV_EXPORT(8, CREATEVSEG)
QV_EXPORT(9, SCROLLTO)
QV_EXPORT(101, GETVSEG)
QV_EXPORT(102, SETVSEG)
QV_EXPORT(103, STATUSLINE)
QV_EXPORT(104, WEP)
