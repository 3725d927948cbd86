{ Crt, Dos and the port and memory arrays against the emulated PC: each
  check prints its name and "ok"; the first that fails ends the program
  with exit code 1. }
program crt_dos;
{$mode tp}
uses Crt, Dos, quorvan;
var
  ticks: Integer;
  old: Pointer;
  rgb: QV_RGB;
  r: Registers;
  s20: string[20];
  long: string;
  ch, at: Byte;
  c1, c2, c3: Char;

procedure Check(const name: string; good: Boolean);
begin
  WriteLn(StdErr, name, ': ', good);
  if not good then Halt(1);
end;

procedure Tick; interrupt;
begin
  Inc(ticks);
end;

type
  TProc = procedure;
var
  oldKeyboard: Pointer;
  keyBytes: array[1..4] of Byte;
  keyCount: Integer;
  biosTicks: LongInt;

{ Reads the key's byte at port 60h, then chains to the BIOS's handler,
  which puts the key into the keyboard buffer. }
procedure KeyboardHandler; interrupt;
begin
  if keyCount < 4 then
  begin
    Inc(keyCount);
    keyBytes[keyCount] := Port[$60];
  end;
  TProc(oldKeyboard);
end;

begin
  TextColor(Yellow);
  TextBackground(Blue);
  ClrScr;
  GotoXY(5, 3);
  Write('Crt');
  qv_machine_text_cell(2, 4, ch, at);
  Check('Write at GotoXY in TextAttr', (ch = Ord('C')) and (at = $1E));
  Check('WhereX, WhereY', (WhereX = 8) and (WhereY = 3));
  WriteLn;
  Check('WriteLn starts the next line', (WhereX = 1) and (WhereY = 4));
  Window(11, 6, 20, 8);
  Write('0123456789abc');
  qv_machine_text_cell(6, 10, ch, at);
  Check('Window wraps at its right edge', (ch = Ord('a')) and (WhereX = 4) and (WhereY = 2));
  WriteLn; WriteLn; Write('z');
  qv_machine_text_cell(5, 10, ch, at);
  Check('past its bottom the window scrolls up a row', ch = Ord('a'));
  qv_machine_text_cell(7, 10, ch, at);
  Check('and writes on its last row', (ch = Ord('z')) and (WhereY = 3));
  TextBackground(Green);
  ClrScr;
  qv_machine_text_cell(5, 10, ch, at);
  Check('ClrScr clears the window in TextAttr', (ch = 32) and (at = $2E) and (WhereX = 1) and (WhereY = 1));
  qv_machine_text_cell(2, 4, ch, at);
  Check('and leaves the rest', ch = Ord('C'));
  Window(1, 1, 80, 25);
  TextMode(CO80);
  qv_machine_text_cell(2, 4, ch, at);
  Check('TextMode clears the screen and resets the attribute', (ch = 32) and (TextAttr = LightGray) and (WhereX = 1));

  GetIntVec($1C, old);
  SetIntVec($1C, @Tick);
  biosTicks := MemL[$46C];
  Delay(1000);
  biosTicks := MemL[$46C] - biosTicks;
  SetIntVec($1C, old);
  Check('int 1Ch procedure counts 18 ticks a second', (ticks >= 17) and (ticks <= 19));
  { A tick may fall between either read and the procedure's count. }
  Check('the BIOS tick count at 0040:006Ch went on', Abs(biosTicks - ticks) <= 1);

  GetIntVec($09, oldKeyboard);
  SetIntVec($09, @KeyboardHandler);
  qv_machine_key_event($1F, 1); qv_machine_key_event($1F, 0);  { s }
  Check('KeyPressed after the int 09h procedure chained', KeyPressed);
  SetIntVec($09, oldKeyboard);
  Check('int 09h procedure reads make and break at Port[$60]',
        (keyCount = 2) and (keyBytes[1] = $1F) and (keyBytes[2] = $9F));
  Check('the chained BIOS handler buffered the key', ReadKey = 's');

  Sound(440);
  Check('Sound turns both speaker bits of port 61h on', Port[$61] and 3 = 3);
  NoSound;
  Check('NoSound turns them off', Port[$61] and 3 = 0);

  qv_machine_key_event($148, 1); qv_machine_key_event($148, 0);  { grey Up }
  qv_machine_key_event($3B, 1); qv_machine_key_event($3B, 0);    { F1 }
  qv_machine_key_event($1E, 1); qv_machine_key_event($1E, 0);    { a }
  Check('KeyPressed with keys waiting', KeyPressed);
  c1 := ReadKey; c2 := ReadKey;
  Check('grey Up reads #0, then its scan code', (c1 = #0) and (c2 = #72));
  c1 := ReadKey; c2 := ReadKey; c3 := ReadKey;
  Check('F1 reads #0 #59, then a', (c1 = #0) and (c2 = #59) and (c3 = 'a'));
  Check('KeyPressed with none', not KeyPressed);

  Port[$3C8] := 5; Port[$3C9] := 10; Port[$3C9] := 20; Port[$3C9] := 30;
  qv_machine_dac_entry(5, rgb);
  Check('Port[$3C8] palette write reaches the DAC', (rgb[0] = 10) and (rgb[1] = 20) and (rgb[2] = 30));
  PortW[$3C8] := $0A06;  { index 6, then its red }
  Port[$3C9] := 0; Port[$3C9] := 0;
  qv_machine_dac_entry(6, rgb);
  Check('PortW writes low byte, then high byte', rgb[0] = 10);

  r.AX := $0013;
  Intr($10, r);
  Check('Mem[$40:$49] is the BIOS mode', Mem[$40 * 16 + $49] = $13);
  Mem[$A0000 + 321] := 77;
  MemW[$A0000 + 640] := $0102;
  MemL[$A0000 + 960] := $04030201;
  Check('Mem[$A000:321] is pixel (1, 1)', PByte(qv_machine_linear($A0000, 64000))[321] = 77);
  Check('MemW and MemL are little-endian', (Mem[$A0000 + 641] = 1) and (Mem[$A0000 + 963] = 4));
  Check('Ptr($A000, 960)', PByte(Ptr($A000, 960))^ = 1);
  Check('Mem beyond memory reads all ones', MemL[$7FFFFFF0] = -1);
  Check('MemW and MemL read back what they wrote', (MemW[$A0000 + 640] = $0102) and (MemL[$A0000 + 960] = $04030201));
  MemL[$A0000 + 960] := -2;
  Check('MemL keeps its sign', (MemL[$A0000 + 960] = -2) and (Mem[$A0000 + 960] = $FE) and (MemW[$A0000 + 962] = $FFFF));
  Check('Mem and MemW beyond memory read all ones', (Mem[$7FFFFFF0] = $FF) and (MemW[$7FFFFFF0] = $FFFF));
  Mem[$7FFFFFF0] := 0; MemW[$7FFFFFF0] := 0; MemL[$7FFFFFF0] := 0;
  Check('writes beyond memory are dropped', MemL[$7FFFFFF0] = -1);

  r.AH := $2C; MsDos(r);
  Check('MsDos 2Ch gives a time', (r.CH < 24) and (r.CL < 60) and (r.Flags and FCarry = 0));
  r.AH := $7F; MsDos(r);
  Check('MsDos of an unknown function sets carry', r.Flags and FCarry <> 0);
  GetIntVec($1C, old);
  r.AX := $251C; r.DS := $1234; r.DX := $5678; r.Flags := 0; MsDos(r);
  Check('MsDos 25h is refused and leaves the vector', (r.Flags and FCarry <> 0) and (old = qv_machine_get_vector($1C)));

  SETMODE(3);
  GETVBEVER;
  s20 := 'Twenty at most';
  FillChar(long[1], 255, 'W');
  long[0] := #255;
  Check('GETSTRLEN of a literal, a string[20], 255 characters',
        (GETSTRLEN('Hello') = 4) and (GETSTRLEN(s20) = 13) and (GETSTRLEN(long) = 254));
end.
