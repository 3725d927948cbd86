{ Dos: the Turbo Pascal DOS unit over the emulated PC: Registers, Intr and
  MsDos, interrupt vectors, the date and the time.

  Intr serves what the machine serves (10h, 16h, 1Ah, 31h, 33h). MsDos serves
  02h and 06h (character out), 09h (a $-terminated string), 2Ah and 2Ch
  (date and time), 30h (version) and 4Ch (end); other functions set the
  carry flag with AX = 1, 25h and 35h among them: a procedure's address does
  not fit DS:DX, so vectors go through SetIntVec and GetIntVec. Interrupt procedures set
  with SetIntVec on 08h, 09h or 1Ch run as their interrupts come, at the
  machine's safe points (every call into it: Delay, KeyPressed, Port[],
  drawing). Keep is refused: no program stays resident. }
unit dos;

{$mode objfpc}

interface

uses qvpc;

const
  FCarry = $0001; FParity = $0004; FAuxiliary = $0010; FZero = $0040;
  FSign = $0080; FOverflow = $0800;

type
  Registers = packed record
    case Integer of
      0: (AX, BX, CX, DX, BP, SI, DI, DS, ES, Flags: Word);
      1: (AL, AH, BL, BH, CL, CH, DL, DH: Byte);
  end;

var
  DosError: Integer = 0;
  Port: TQvPortB absolute qvpc.Port;
  PortW: TQvPortW absolute qvpc.PortW;
  Mem: TQvMemB absolute qvpc.Mem;
  MemW: TQvMemW absolute qvpc.MemW;
  MemL: TQvMemL absolute qvpc.MemL;

procedure Intr(IntNo: Byte; var Regs: Registers);
procedure MsDos(var Regs: Registers);
procedure GetIntVec(IntNo: Byte; var Vector: Pointer);
procedure SetIntVec(IntNo: Byte; Vector: Pointer);
procedure GetTime(var Hour, Minute, Second, Sec100: Word);
procedure GetDate(var Year, Month, Day, DayOfWeek: Word);
function DosVersion: Word;
function GetEnv(EnvVar: ShortString): ShortString;
procedure Keep(ExitCode: Word);
function Ptr(Seg, Ofs: Word): Pointer; inline;

implementation

uses quorvan, sysutils;

function Ptr(Seg, Ofs: Word): Pointer; inline;
begin
  Ptr := qvpc.Ptr(Seg, Ofs);
end;

procedure Intr(IntNo: Byte; var Regs: Registers);
var r: QV_REGS;
begin
  if IntNo = $21 then begin MsDos(Regs); Exit; end;
  FillChar(r, SizeOf(r), 0);
  r.w.ax := Regs.AX; r.w.bx := Regs.BX; r.w.cx := Regs.CX; r.w.dx := Regs.DX;
  r.w.si := Regs.SI; r.w.di := Regs.DI; r.w.ds := Regs.DS; r.w.es := Regs.ES;
  r.w.flags := Regs.Flags;
  if qv_machine_int86(IntNo, r) = 0 then Exit;
  Regs.AX := r.w.ax; Regs.BX := r.w.bx; Regs.CX := r.w.cx; Regs.DX := r.w.dx;
  Regs.SI := r.w.si; Regs.DI := r.w.di; Regs.DS := r.w.ds; Regs.ES := r.w.es;
  Regs.Flags := r.w.flags;
end;

procedure ConsoleOut(const bytes; count: SizeUInt);
begin
  Flush(Output);
  qv_machine_console_write(@bytes, count);
end;

procedure WriteDollarString(Seg, Ofs: Word);
var text: ShortString; c: Byte; address: LongWord;
begin
  text := '';
  address := LongWord(Seg) * 16 + Ofs;
  repeat
    c := qvpc.Mem[address];
    Inc(address);
    if c <> Ord('$') then
    begin
      if Length(text) = 255 then begin ConsoleOut(text[1], 255); text := ''; end;
      text := text + Chr(c);
    end;
  until (c = Ord('$')) or (address > $10FFEF);
  if text <> '' then ConsoleOut(text[1], Length(text));
end;

procedure MsDos(var Regs: Registers);
var year, month, day, dow, hour, minute, second, sec100: Word; c: Char;
begin
  Regs.Flags := Regs.Flags and not FCarry;
  case Regs.AH of
    $02, $06: begin c := Chr(Regs.DL); ConsoleOut(c, 1); end;
    $09: WriteDollarString(Regs.DS, Regs.DX);
    $2A: begin
           GetDate(year, month, day, dow);
           Regs.CX := year; Regs.DH := month; Regs.DL := day; Regs.AL := dow;
         end;
    $2C: begin
           GetTime(hour, minute, second, sec100);
           Regs.CH := hour; Regs.CL := minute; Regs.DH := second; Regs.DL := sec100;
         end;
    $30: Regs.AX := DosVersion;
    $4C: Halt(Regs.AL);
  else
    Regs.AX := 1;
    Regs.Flags := Regs.Flags or FCarry;
  end;
end;

{ Until the program sets its own, a vector holds the BIOS's handler:
  calling it from an interrupt procedure chains as on DOS. }
procedure GetIntVec(IntNo: Byte; var Vector: Pointer);
begin
  Vector := qv_machine_get_vector(IntNo);
end;

{ The procedure (an interrupt procedure, called as a plain one) runs as the
  interrupt at the machine's safe points: 08h at each timer tick, 09h at
  each key byte (read it at Port[$60]), 1Ch from the BIOS's 08h. }
procedure SetIntVec(IntNo: Byte; Vector: Pointer);
begin
  qv_machine_set_vector(IntNo, Vector);
end;

procedure GetTime(var Hour, Minute, Second, Sec100: Word);
var ms: Word;
begin
  DecodeTime(Now, Hour, Minute, Second, ms);
  Sec100 := ms div 10;
end;

procedure GetDate(var Year, Month, Day, DayOfWeek: Word);
var today: TDateTime;
begin
  today := Date;
  DecodeDate(today, Year, Month, Day);
  DayOfWeek := SysUtils.DayOfWeek(today) - 1;
end;

{ DOS 5.0, as AL = major and AH = minor. }
function DosVersion: Word;
begin
  DosVersion := $0005;
end;

function GetEnv(EnvVar: ShortString): ShortString;
begin
  GetEnv := ShortString(GetEnvironmentVariable(AnsiString(EnvVar)));
end;

procedure Keep(ExitCode: Word);
begin
  WriteLn(StdErr, 'Keep: a program cannot stay resident on this machine');
  Halt(ExitCode);
end;

end.
