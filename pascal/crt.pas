{ Crt: the Turbo Pascal screen and keyboard unit over the emulated PC.

  Write and WriteLn to Output go to the emulated text screen, in TextAttr
  and inside the window, and are copied to the host's standard output when
  the machine echoes its console. Keys come from the keyboard BIOS
  (int 16h): ReadKey gives an extended key as #0, then its scan code.
  Input stays the host's standard input. }
unit crt;

{$mode objfpc}

interface

uses qvpc;

const
  BW40 = 0; CO40 = 1; BW80 = 2; CO80 = 3; Mono = 7; Font8x8 = 256;
  C40 = CO40; C80 = CO80;
  Black = 0; Blue = 1; Green = 2; Cyan = 3; Red = 4; Magenta = 5; Brown = 6;
  LightGray = 7; DarkGray = 8; LightBlue = 9; LightGreen = 10; LightCyan = 11;
  LightRed = 12; LightMagenta = 13; Yellow = 14; White = 15; Blink = 128;

var
  TextAttr: Byte = LightGray;
  WindMin: Word = 0;
  WindMax: Word = $184F;
  LastMode: Word = CO80;
  CheckBreak: Boolean = True;
  CheckEOF: Boolean = False;
  CheckSnow: Boolean = False;
  DirectVideo: Boolean = True;
  Port: TQvPortB absolute qvpc.Port;
  PortW: TQvPortW absolute qvpc.PortW;
  Mem: TQvMemB absolute qvpc.Mem;
  MemW: TQvMemW absolute qvpc.MemW;
  MemL: TQvMemL absolute qvpc.MemL;

procedure AssignCrt(var F: Text);
function KeyPressed: Boolean;
function ReadKey: Char;
procedure TextMode(Mode: Integer);
procedure Window(X1, Y1, X2, Y2: Byte);
procedure GotoXY(X, Y: Byte);
function WhereX: Byte;
function WhereY: Byte;
procedure ClrScr;
procedure ClrEol;
procedure InsLine;
procedure DelLine;
procedure TextColor(Color: Byte);
procedure TextBackground(Color: Byte);
procedure LowVideo;
procedure HighVideo;
procedure NormVideo;
procedure Delay(MS: Word);
procedure Sound(Hz: Word);
procedure NoSound;
function Ptr(Seg, Ofs: Word): Pointer; inline;

implementation

uses quorvan, baseunix;

const
  BdaColumns = $44A;
  BdaCursor = $450;
  BdaRows = $484;
  BdaMode = $449;

var
  PendingScan: Integer = -1;
  StartAttr: Byte = LightGray;

function Ptr(Seg, Ofs: Word): Pointer; inline;
begin
  Ptr := qvpc.Ptr(Seg, Ofs);
end;

function Columns: Integer;
begin
  Columns := qvpc.MemW[BdaColumns];
  if (Columns < 1) or (Columns > 255) then Columns := 80;
end;

function Rows: Integer;
begin
  Rows := qvpc.Mem[BdaRows] + 1;
  if (Rows < 2) or (Rows > 60) then Rows := 25;
end;

{ The cell (column, row), both 0-based, of page 0; nil outside the screen. }
function Cell(column, row: Integer): PByte;
var base: LongWord;
begin
  if qvpc.Mem[BdaMode] = 7 then base := $B0000 else base := $B8000;
  Cell := qv_machine_linear(base + LongWord(row * Columns + column) * 2, 2);
end;

procedure PutCell(column, row: Integer; ch: Char; attr: Byte);
var c: PByte;
begin
  c := Cell(column, row);
  if c <> nil then begin c[0] := Ord(ch); c[1] := attr; end;
end;

procedure SetCursor(column, row: Integer);
var position: Word;
begin
  qvpc.Mem[BdaCursor] := column;
  qvpc.Mem[BdaCursor + 1] := row;
  position := row * Columns + column;
  qv_machine_outp($3D4, $0E); qv_machine_outp($3D5, Hi(position));
  qv_machine_outp($3D4, $0F); qv_machine_outp($3D5, Lo(position));
end;

function CursorColumn: Integer; begin CursorColumn := qvpc.Mem[BdaCursor]; end;
function CursorRow: Integer; begin CursorRow := qvpc.Mem[BdaCursor + 1]; end;

procedure FillRow(row, x1, x2: Integer);
var x: Integer;
begin
  for x := x1 to x2 do PutCell(x, row, ' ', TextAttr);
end;

procedure CopyRow(src, dst, x1, x2: Integer);
var x: Integer; s, d: PByte;
begin
  for x := x1 to x2 do
  begin
    s := Cell(x, src); d := Cell(x, dst);
    if (s <> nil) and (d <> nil) then begin d[0] := s[0]; d[1] := s[1]; end;
  end;
end;

{ Rows top..bottom of the window move up one; the bottom row is cleared. }
procedure ScrollUp(top: Integer);
var y: Integer;
begin
  for y := top to Hi(WindMax) - 1 do CopyRow(y + 1, y, Lo(WindMin), Lo(WindMax));
  FillRow(Hi(WindMax), Lo(WindMin), Lo(WindMax));
end;

procedure ScrollDown(top: Integer);
var y: Integer;
begin
  for y := Hi(WindMax) downto top + 1 do CopyRow(y - 1, y, Lo(WindMin), Lo(WindMax));
  FillRow(top, Lo(WindMin), Lo(WindMax));
end;

procedure ClampCursor(var x, y: Integer);
begin
  if (x < Lo(WindMin)) or (x > Lo(WindMax)) then x := Lo(WindMin);
  if (y < Hi(WindMin)) or (y > Hi(WindMax)) then y := Hi(WindMin);
end;

procedure PutChar(ch: Char; var x, y: Integer);
begin
  case ch of
    #7: ;
    #8: if x > Lo(WindMin) then Dec(x);
    #10: begin x := Lo(WindMin); Inc(y); end;  { the host's line end: CR LF }
    #13: x := Lo(WindMin);
  else
    PutCell(x, y, ch, TextAttr);
    Inc(x);
    if x > Lo(WindMax) then begin x := Lo(WindMin); Inc(y); end;
  end;
  if y > Hi(WindMax) then begin ScrollUp(Hi(WindMin)); y := Hi(WindMax); end;
end;

function EchoesConsole: Boolean;
var config: QV_MACHINE_CONFIG;
begin
  FillChar(config, SizeOf(config), 0);
  EchoesConsole := (qv_machine_get_config(config) <> 0) and (config.echo_console <> 0);
end;

function CrtWrite(var F: TextRec): LongInt;
var i, x, y: Integer;
begin
  x := CursorColumn; y := CursorRow;
  ClampCursor(x, y);
  for i := 0 to F.BufPos - 1 do PutChar(F.BufPtr^[i], x, y);
  SetCursor(x, y);
  if (F.BufPos > 0) and EchoesConsole then fpWrite(1, F.BufPtr^[0], F.BufPos);
  F.BufPos := 0;
  CrtWrite := 0;
end;

function CrtNothing(var F: TextRec): LongInt;
begin
  CrtNothing := 0;
end;

function CrtOpen(var F: TextRec): LongInt;
begin
  F.InOutFunc := @CrtWrite;
  F.FlushFunc := @CrtWrite;
  F.CloseFunc := @CrtNothing;
  F.Mode := fmOutput;
  CrtOpen := 0;
end;

procedure AssignCrt(var F: Text);
begin
  Assign(F, '');
  TextRec(F).OpenFunc := @CrtOpen;
end;

function KeyPressed: Boolean;
var regs: QV_REGS;
begin
  if PendingScan >= 0 then Exit(True);
  FillChar(regs, SizeOf(regs), 0);
  regs.h.ah := $11;
  KeyPressed := (qv_machine_int86($16, regs) <> 0) and ((regs.x.flags and $40) = 0);
end;

{ A key with no character (AL 00h, or E0h for the grey keys) is extended. }
function ReadKey: Char;
var regs: QV_REGS;
begin
  if PendingScan >= 0 then
  begin
    ReadKey := Chr(PendingScan);
    PendingScan := -1;
    Exit;
  end;
  FillChar(regs, SizeOf(regs), 0);
  regs.h.ah := $10;
  qv_machine_int86($16, regs);
  if regs.w.ax = 0 then
    ReadKey := #0  { headless, with no key waiting }
  else if (regs.h.al = 0) or ((regs.h.al = $E0) and (regs.h.ah <> 0)) then
  begin
    PendingScan := regs.h.ah;
    ReadKey := #0;
  end
  else
    ReadKey := Chr(regs.h.al);
end;

procedure TextMode(Mode: Integer);
var regs: QV_REGS;
begin
  FillChar(regs, SizeOf(regs), 0);
  regs.h.al := Lo(Mode) and $7F;
  qv_machine_int86($10, regs);
  LastMode := Mode;
  TextAttr := LightGray;
  WindMin := 0;
  WindMax := ((Rows - 1) shl 8) or (Columns - 1);
  SetCursor(0, 0);
end;

procedure Window(X1, Y1, X2, Y2: Byte);
begin
  if (X1 < 1) or (Y1 < 1) or (X1 > X2) or (Y1 > Y2) or (X2 > Columns) or (Y2 > Rows) then Exit;
  WindMin := ((Y1 - 1) shl 8) or (X1 - 1);
  WindMax := ((Y2 - 1) shl 8) or (X2 - 1);
  GotoXY(1, 1);
end;

procedure GotoXY(X, Y: Byte);
var column, row: Integer;
begin
  column := Lo(WindMin) + X - 1;
  row := Hi(WindMin) + Y - 1;
  if (X < 1) or (Y < 1) or (column > Lo(WindMax)) or (row > Hi(WindMax)) then Exit;
  SetCursor(column, row);
end;

function WhereX: Byte; begin WhereX := CursorColumn - Lo(WindMin) + 1; end;
function WhereY: Byte; begin WhereY := CursorRow - Hi(WindMin) + 1; end;

procedure ClrScr;
var y: Integer;
begin
  for y := Hi(WindMin) to Hi(WindMax) do FillRow(y, Lo(WindMin), Lo(WindMax));
  SetCursor(Lo(WindMin), Hi(WindMin));
end;

procedure ClrEol;
begin
  FillRow(CursorRow, CursorColumn, Lo(WindMax));
end;

procedure InsLine; begin ScrollDown(CursorRow); end;
procedure DelLine; begin ScrollUp(CursorRow); end;

{ Colours above 15 blink, as Turbo Pascal took them. }
procedure TextColor(Color: Byte);
begin
  if Color > 15 then Color := (Color and $0F) or Blink;
  TextAttr := (TextAttr and $70) or Color;
end;

procedure TextBackground(Color: Byte);
begin
  TextAttr := (TextAttr and $8F) or ((Color and 7) shl 4);
end;

procedure LowVideo; begin TextAttr := TextAttr and $F7; end;
procedure HighVideo; begin TextAttr := TextAttr or $08; end;
procedure NormVideo; begin TextAttr := StartAttr; end;

{ The emulated clock: real time with a window, skipped ahead headless;
  interrupt procedures run meanwhile. }
procedure Delay(MS: Word);
begin
  qv_machine_delay(MS);
end;

{ The speaker as Turbo Pascal drove it: timer 2 at the tone, both speaker
  bits of port 61h on. }
procedure Sound(Hz: Word);
var divisor: LongWord;
begin
  if Hz < 19 then Hz := 19;
  divisor := 1193182 div Hz;
  qv_machine_outp($43, $B6);
  qv_machine_outp($42, Lo(divisor));
  qv_machine_outp($42, Hi(divisor));
  qv_machine_outp($61, qv_machine_inp($61) or 3);
end;

procedure NoSound;
begin
  qv_machine_outp($61, qv_machine_inp($61) and $FC);
end;

initialization
  WindMax := ((Rows - 1) shl 8) or (Columns - 1);
  LastMode := qvpc.Mem[BdaMode];
  AssignCrt(Output);
  Rewrite(Output);
end.
