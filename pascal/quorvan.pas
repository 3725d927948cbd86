{ quorvan: the library's entry points, its records and the emulated PC's
  machine interface for Free Pascal programs.

  The names, argument order and records are those of quorvan.h and
  quorvan/machine.h. Strings are ShortStrings passed by reference (the
  library reads the length byte and the characters), so
  WRTSTR(10, 10, 'Hello') takes a literal, a string[n] or a ShortString.
  Booleans are one byte. Records are laid out byte for byte as the C
  header's. The unit links libquorvan; no C compiler is needed. }
unit quorvan;

{$mode objfpc}
{$packrecords c}

interface

const
  QvLibrary = 'quorvan';

type
  { One palette entry: DAC intensities 0 to 63. }
  QV_PALETTE_ENTRY = packed record
    red, green, blue: Byte;
  end;
  PQV_PALETTE_ENTRY = ^QV_PALETTE_ENTRY;
  { 256 entries, as SETPALETTE takes them and GETPALETTE returns them. }
  QV_PALETTE_TABLE = packed array[0..255] of QV_PALETTE_ENTRY;
  PQV_PALETTE_TABLE = ^QV_PALETTE_TABLE;
  QV_COLOR_CUBE = packed array[0..4095] of Byte;
  PQV_COLOR_CUBE = ^QV_COLOR_CUBE;
  QV_USER_MAP = packed array[0..255] of Byte;
  PQV_USER_MAP = ^QV_USER_MAP;

  { What GETMAINADDR fills: the addresses of the library's live tables. }
  QV_MAIN_ADDR_TABLE = record
    palette: PQV_PALETTE_TABLE;
    user_palette: PQV_PALETTE_TABLE;
    previous_palette: PQV_PALETTE_TABLE;
    color_cube: PQV_COLOR_CUBE;
    user_map: PQV_USER_MAP;
  end;
  PQV_MAIN_ADDR_TABLE = ^QV_MAIN_ADDR_TABLE;

  { The leading fields of the 256-byte VBE mode information block. }
  QV_MODE_INFO = packed record
    mode_attributes: Word;
    win_a_attributes, win_b_attributes: Byte;
    win_granularity, win_size, win_a_segment, win_b_segment: Word;
    win_func_ptr: LongWord;
    bytes_per_scan_line: Word;
    x_resolution, y_resolution: Word;
    x_char_size, y_char_size, number_of_planes, bits_per_pixel: Byte;
    number_of_banks, memory_model, bank_size, number_of_image_pages: Byte;
    reserved1: Byte;
    direct_color_fields: packed array[0..8] of Byte;
    phys_base_ptr: LongWord;
    rest: packed array[0..211] of Byte;
  end;
  PQV_MODE_INFO = ^QV_MODE_INFO;

  { The header of Image and Sprite blocks; width x height pixel bytes
    follow, the top row first. }
  QV_IMAGE_HEADER = record
    width, height: SmallInt;
  end;
  PQV_IMAGE_HEADER = ^QV_IMAGE_HEADER;

  QV_MACHINE_CONFIG = record
    vbe_version: Word;
    bios_mode: Byte;
    video_memory_mb: LongWord;
    heap_limited: Byte;
    heap_limit: LongWord;
    echo_console: Byte;
    strict_dpmi: Byte;
  end;
  PQV_MACHINE_CONFIG = ^QV_MACHINE_CONFIG;

  QV_DISPLAY_STATE = record
    graphics: Byte;
    bios_mode: Byte;
    vbe_mode: Word;
    width, height: Word;
    bytes_per_line: LongWord;
    start_x, start_y: LongWord;
    line_compare: Word;
  end;
  PQV_DISPLAY_STATE = ^QV_DISPLAY_STATE;

  QV_REGS_X = record
    eax, ebx, ecx, edx, esi, edi: LongWord;
    cflag: LongWord;
    es, ds: Word;
    flags: LongWord;
  end;
  QV_REGS_W = record
    ax, _ax, bx, _bx, cx, _cx, dx, _dx, si, _si, di, _di: Word;
    cflag: LongWord;
    es, ds: Word;
    flags, _flags: Word;
  end;
  QV_REGS_H = record
    al, ah: Byte; _a: array[0..1] of Byte;
    bl, bh: Byte; _b: array[0..1] of Byte;
    cl, ch: Byte; _c: array[0..1] of Byte;
    dl, dh: Byte; _d: array[0..1] of Byte;
  end;
  { Registers for qv_machine_int86, as the C header's union QV_REGS. }
  QV_REGS = record
    case Integer of
      0: (x: QV_REGS_X);
      1: (w: QV_REGS_W);
      2: (h: QV_REGS_H);
  end;
  PQV_REGS = ^QV_REGS;

  QV_RGB = packed array[0..2] of Byte;

{ ---- library frame ---- }
function qv_module_name: PChar; cdecl; external QvLibrary name 'qv_module_name';
function qv_module_description: PChar; cdecl; external QvLibrary name 'qv_module_description';
function qv_entry_by_ordinal(ordinal: Word): CodePointer; cdecl; external QvLibrary name 'qv_entry_by_ordinal';
function qv_export_count: LongInt; cdecl; external QvLibrary name 'qv_export_count';
function qv_export_at(i: LongInt; var ordinal: Word; var name: PChar): LongInt; cdecl; external QvLibrary name 'qv_export_at';
function WEP(reason: SmallInt): SmallInt; cdecl; external QvLibrary name 'WEP';

{ ---- mode set-up and video selector ---- }
function GETVBEVER: Word; cdecl; external QvLibrary name 'GETVBEVER';
procedure SETVESAMODE(mode: Word); cdecl; external QvLibrary name 'SETVESAMODE';
procedure SETMODE(mode: Byte); cdecl; external QvLibrary name 'SETMODE';
function GETMODE: Word; cdecl; external QvLibrary name 'GETMODE';
function GETMODEINFO(mode: Word): PQV_MODE_INFO; cdecl; external QvLibrary name 'GETMODEINFO';
procedure SETPARAMS(width, height: SmallInt); cdecl; external QvLibrary name 'SETPARAMS';
procedure SETVIRTUAL(width, height, status: SmallInt); cdecl; external QvLibrary name 'SETVIRTUAL';
function CREATEVSEG: Word; cdecl; external QvLibrary name 'CREATEVSEG';
procedure SCROLLTO(x, y: SmallInt); cdecl; external QvLibrary name 'SCROLLTO';
procedure STATUSLINE(on_: Boolean); cdecl; external QvLibrary name 'STATUSLINE';
function GETVSEG: Word; cdecl; external QvLibrary name 'GETVSEG';
procedure SETVSEG(selector: Word); cdecl; external QvLibrary name 'SETVSEG';

{ ---- drawing ---- }
procedure SETCOL(color: Byte); cdecl; external QvLibrary name 'SETCOL';
procedure SETFON(color: Byte); cdecl; external QvLibrary name 'SETFON';
procedure CLEAR; cdecl; external QvLibrary name 'CLEAR';
procedure PUTP(x, y: SmallInt); cdecl; external QvLibrary name 'PUTP';
procedure HLINE(x1, x2, y: SmallInt); cdecl; external QvLibrary name 'HLINE';
procedure VLINE(x, y1, y2: SmallInt); cdecl; external QvLibrary name 'VLINE';
procedure RECT(x1, y1, x2, y2: SmallInt); cdecl; external QvLibrary name 'RECT';
procedure BAR(x1, y1, x2, y2: SmallInt); cdecl; external QvLibrary name 'BAR';
procedure SETCLIP(x1, y1, x2, y2: SmallInt); cdecl; external QvLibrary name 'SETCLIP';
procedure PUTIMAGE(x, y: SmallInt; image: Pointer); cdecl; external QvLibrary name 'PUTIMAGE';
procedure GETIMAGE(x1, y1, x2, y2: SmallInt; buffer: Pointer); cdecl; external QvLibrary name 'GETIMAGE';
procedure PUTSPR(x, y: SmallInt; sprite: Pointer); cdecl; external QvLibrary name 'PUTSPR';

{ ---- fonts and text ---- }
procedure LOADFONT(const name: ShortString; position: LongInt); cdecl; external QvLibrary name 'LOADFONT';
procedure REGISTERFONT(font: Pointer); cdecl; external QvLibrary name 'REGISTERFONT';
procedure SETFONT(number: Byte); cdecl; external QvLibrary name 'SETFONT';
function GETFONTNUM(const name: ShortString): SmallInt; cdecl; external QvLibrary name 'GETFONTNUM';
procedure SETFCOL(color1, color2, color3: Byte); cdecl; external QvLibrary name 'SETFCOL';
procedure SETFONTMODE(gap: Byte); cdecl; external QvLibrary name 'SETFONTMODE';
procedure WRTSTR(x, y: SmallInt; const text: ShortString); cdecl; external QvLibrary name 'WRTSTR';
procedure WRTSTR2(x, y: SmallInt; const text: ShortString); cdecl; external QvLibrary name 'WRTSTR2';
function GETSTRLEN(const text: ShortString): SmallInt; cdecl; external QvLibrary name 'GETSTRLEN';

{ ---- software cursor ---- }
procedure SETCURSOR(hot_x, hot_y: ShortInt; sprite: Pointer); cdecl; external QvLibrary name 'SETCURSOR';
procedure SETCURSWIN(x1, y1, x2, y2: SmallInt); cdecl; external QvLibrary name 'SETCURSWIN';
procedure SHOWCURS; cdecl; external QvLibrary name 'SHOWCURS';
procedure HIDECURS; cdecl; external QvLibrary name 'HIDECURS';
procedure MOVECURS(x, y: SmallInt); cdecl; external QvLibrary name 'MOVECURS';
procedure OFSCURS(dx, dy: SmallInt); cdecl; external QvLibrary name 'OFSCURS';
function GETCURSX: SmallInt; cdecl; external QvLibrary name 'GETCURSX';
function GETCURSY: SmallInt; cdecl; external QvLibrary name 'GETCURSY';
procedure CHANGECURS(hot_x, hot_y: ShortInt; sprite: Pointer); cdecl; external QvLibrary name 'CHANGECURS';

{ ---- palette and colour ---- }
procedure SETRGBREG(index, red, green, blue: Byte; recalculate: Boolean); cdecl; external QvLibrary name 'SETRGBREG';
procedure SETPALETTE(colors: Pointer; recalculate: Boolean); cdecl; external QvLibrary name 'SETPALETTE';
function GETPALETTE: PQV_PALETTE_TABLE; cdecl; external QvLibrary name 'GETPALETTE';
procedure SETUSERPAL(colors: Pointer; n: SmallInt); cdecl; external QvLibrary name 'SETUSERPAL';
procedure GETMAINADDR(var block: QV_MAIN_ADDR_TABLE); cdecl; external QvLibrary name 'GETMAINADDR';
procedure CALCPAL; cdecl; external QvLibrary name 'CALCPAL';
procedure ADJUSTBAR(x1, y1, x2, y2: SmallInt); cdecl; external QvLibrary name 'ADJUSTBAR';
procedure USERCOL(color: Byte); cdecl; external QvLibrary name 'USERCOL';
procedure ADJUST(pixels: Pointer; count: LongInt); cdecl; external QvLibrary name 'ADJUST';
procedure CALCRGBPAL(max_radius: Byte); cdecl; external QvLibrary name 'CALCRGBPAL';
procedure RGBCOL(red, green, blue: Byte); cdecl; external QvLibrary name 'RGBCOL';

{ ---- the emulated PC (quorvan/machine.h) ---- }
procedure qv_machine_default_config(var config: QV_MACHINE_CONFIG); cdecl; external QvLibrary name 'qv_machine_default_config';
procedure qv_machine_config_from_env(var config: QV_MACHINE_CONFIG); cdecl; external QvLibrary name 'qv_machine_config_from_env';
function qv_machine_restart(constref config: QV_MACHINE_CONFIG): LongInt; cdecl; external QvLibrary name 'qv_machine_restart';
function qv_machine_get_config(var config: QV_MACHINE_CONFIG): LongInt; cdecl; external QvLibrary name 'qv_machine_get_config';
function qv_machine_video_memory(var size: LongWord): PByte; cdecl; external QvLibrary name 'qv_machine_video_memory';
function qv_machine_dac_entry(index: Byte; var rgb: QV_RGB): LongInt; cdecl; external QvLibrary name 'qv_machine_dac_entry';
function qv_machine_crtc_register(index: Byte): Byte; cdecl; external QvLibrary name 'qv_machine_crtc_register';
function qv_machine_display(var display: QV_DISPLAY_STATE): LongInt; cdecl; external QvLibrary name 'qv_machine_display';
function qv_machine_text_cell(row, column: LongInt; var character, attribute: Byte): LongInt; cdecl; external QvLibrary name 'qv_machine_text_cell';
function qv_machine_text_cursor(var row, column: LongInt): LongInt; cdecl; external QvLibrary name 'qv_machine_text_cursor';
function qv_machine_console_output(buffer: PByte; capacity: SizeUInt): SizeUInt; cdecl; external QvLibrary name 'qv_machine_console_output';
procedure qv_machine_press_ctrl_break; cdecl; external QvLibrary name 'qv_machine_press_ctrl_break';
procedure qv_machine_push_key(key: Word); cdecl; external QvLibrary name 'qv_machine_push_key';
function qv_machine_keyboard_empty: LongInt; cdecl; external QvLibrary name 'qv_machine_keyboard_empty';
function qv_machine_client_selector(memory: Pointer; size: LongWord): Word; cdecl; external QvLibrary name 'qv_machine_client_selector';
function qv_machine_selector_info(selector: Word; var base, limit: LongWord): LongInt; cdecl; external QvLibrary name 'qv_machine_selector_info';
function qv_machine_selector_size(selector: Word): LongWord; cdecl; external QvLibrary name 'qv_machine_selector_size';
function qv_machine_picture(rgb: PByte; capacity: SizeUInt; var width, height: Word): LongInt; cdecl; external QvLibrary name 'qv_machine_picture';
function qv_machine_save_png(path: PChar): LongInt; cdecl; external QvLibrary name 'qv_machine_save_png';
function qv_machine_record(path: PChar): LongInt; cdecl; external QvLibrary name 'qv_machine_record';
function qv_machine_open_window: LongInt; cdecl; external QvLibrary name 'qv_machine_open_window';
procedure qv_machine_wait_retrace; cdecl; external QvLibrary name 'qv_machine_wait_retrace';
function qv_machine_retrace_count: QWord; cdecl; external QvLibrary name 'qv_machine_retrace_count';
function qv_machine_int86(vector: LongInt; var regs: QV_REGS): LongInt; cdecl; external QvLibrary name 'qv_machine_int86';
function qv_machine_inp(port: Word): Byte; cdecl; external QvLibrary name 'qv_machine_inp';
procedure qv_machine_outp(port: Word; value: Byte); cdecl; external QvLibrary name 'qv_machine_outp';
function qv_machine_linear(address, size: LongWord): Pointer; cdecl; external QvLibrary name 'qv_machine_linear';
procedure qv_machine_console_write(bytes: Pointer; count: SizeUInt); cdecl; external QvLibrary name 'qv_machine_console_write';
function qv_machine_generation: QWord; cdecl; external QvLibrary name 'qv_machine_generation';
{ Interrupt handlers: a parameterless procedure (an interrupt procedure
  is one) called as the interrupt at the machine's safe points. }
function qv_machine_get_vector(vector: LongInt): CodePointer; cdecl; external QvLibrary name 'qv_machine_get_vector';
procedure qv_machine_set_vector(vector: LongInt; handler: CodePointer); cdecl; external QvLibrary name 'qv_machine_set_vector';
procedure qv_machine_delay(milliseconds: LongWord); cdecl; external QvLibrary name 'qv_machine_delay';
procedure qv_machine_key_event(scan_code: Word; pressed: LongInt); cdecl; external QvLibrary name 'qv_machine_key_event';
procedure qv_machine_mouse_event(x, y: LongInt; buttons: LongWord); cdecl; external QvLibrary name 'qv_machine_mouse_event';

implementation

end.
