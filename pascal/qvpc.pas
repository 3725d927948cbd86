{ qvpc: the PC's ports, memory and timer tick as Turbo Pascal programs reach
  them, over the emulated PC. Crt and Dos hand these on, so a program's
  uses clause stays as it was.

  Port[p], PortW[p]        IN and OUT of a byte or a word (low byte to p,
                           high byte to p + 1)
  Mem[a], MemW[a], MemL[a] a byte, word or long at linear address a
                           (a segment:offset is Seg * 16 + Ofs, or $A0000
                           for $A000:0); unbacked addresses read as all
                           ones and take no writes
  Ptr(Seg, Ofs)            the pointer of a real-mode address, nil where no
                           memory backs it }
unit qvpc;

{$mode objfpc}

interface

type
  TQvPortB = object
    function Get(p: Word): Byte;
    procedure Put(p: Word; v: Byte);
    property Value[p: Word]: Byte read Get write Put; default;
  end;
  TQvPortW = object
    function Get(p: Word): Word;
    procedure Put(p: Word; v: Word);
    property Value[p: Word]: Word read Get write Put; default;
  end;
  TQvMemB = object
    function Get(a: LongInt): Byte;
    procedure Put(a: LongInt; v: Byte);
    property Value[a: LongInt]: Byte read Get write Put; default;
  end;
  TQvMemW = object
    function Get(a: LongInt): Word;
    procedure Put(a: LongInt; v: Word);
    property Value[a: LongInt]: Word read Get write Put; default;
  end;
  TQvMemL = object
    function Get(a: LongInt): LongInt;
    procedure Put(a: LongInt; v: LongInt);
    property Value[a: LongInt]: LongInt read Get write Put; default;
  end;

var
  Port: TQvPortB;
  PortW: TQvPortW;
  Mem: TQvMemB;
  MemW: TQvMemW;
  MemL: TQvMemL;

function Ptr(Seg, Ofs: Word): Pointer;

{ The timer: interrupt procedures set on vectors 08h and 1Ch are called
  once per timer tick (18.2 a second of the emulated clock) at the safe
  points below: Delay, KeyPressed, ReadKey, Crt output and every call of
  QvPollTimer. }
procedure QvSetTimerVector(IntNo: Byte; Handler: CodePointer);
procedure QvPollTimer;

implementation

uses quorvan;

function TQvPortB.Get(p: Word): Byte; begin Get := qv_machine_inp(p); end;
procedure TQvPortB.Put(p: Word; v: Byte); begin qv_machine_outp(p, v); end;

function TQvPortW.Get(p: Word): Word;
begin
  Get := qv_machine_inp(p) or (Word(qv_machine_inp(p + 1)) shl 8);
end;

procedure TQvPortW.Put(p: Word; v: Word);
begin
  qv_machine_outp(p, Lo(v));
  qv_machine_outp(p + 1, Hi(v));
end;

function TQvMemB.Get(a: LongInt): Byte;
var q: PByte;
begin
  q := qv_machine_linear(LongWord(a), 1);
  if q = nil then Get := $FF else Get := q^;
end;

procedure TQvMemB.Put(a: LongInt; v: Byte);
var q: PByte;
begin
  q := qv_machine_linear(LongWord(a), 1);
  if q <> nil then q^ := v;
end;

function TQvMemW.Get(a: LongInt): Word;
var q: PByte;
begin
  q := qv_machine_linear(LongWord(a), 2);
  if q = nil then Get := $FFFF else Get := q[0] or (Word(q[1]) shl 8);
end;

procedure TQvMemW.Put(a: LongInt; v: Word);
var q: PByte;
begin
  q := qv_machine_linear(LongWord(a), 2);
  if q <> nil then begin q[0] := Lo(v); q[1] := Hi(v); end;
end;

function TQvMemL.Get(a: LongInt): LongInt;
var q: PByte;
begin
  q := qv_machine_linear(LongWord(a), 4);
  if q = nil then Get := -1
  else Get := LongInt(q[0] or (LongWord(q[1]) shl 8) or (LongWord(q[2]) shl 16) or (LongWord(q[3]) shl 24));
end;

procedure TQvMemL.Put(a: LongInt; v: LongInt);
var q: PByte;
begin
  q := qv_machine_linear(LongWord(a), 4);
  if q <> nil then
  begin
    q[0] := Byte(v); q[1] := Byte(v shr 8); q[2] := Byte(v shr 16); q[3] := Byte(v shr 24);
  end;
end;

function Ptr(Seg, Ofs: Word): Pointer;
begin
  Ptr := qv_machine_linear(LongWord(Seg) * 16 + Ofs, 1);
end;

type
  TTimerHandler = procedure;

var
  TimerHandlers: array[0..1] of CodePointer;  { vector 08h, vector 1Ch }
  LastRetrace: QWord;
  TickFraction: LongWord;  { timer ticks x retrace rate, not yet handed out }
  InTimer: Boolean;

procedure QvSetTimerVector(IntNo: Byte; Handler: CodePointer);
begin
  if (IntNo <> $08) and (IntNo <> $1C) then Exit;
  if (TimerHandlers[0] = nil) and (TimerHandlers[1] = nil) then
  begin
    LastRetrace := qv_machine_retrace_count;
    TickFraction := 0;
  end;
  if IntNo = $08 then TimerHandlers[0] := Handler else TimerHandlers[1] := Handler;
end;

{ Retraces come at 70 Hz in text modes and mode 13h and at 60 Hz in VBE
  modes; the timer ticks 1193182 / 65536 times a second. }
procedure QvPollTimer;
var
  now: QWord;
  display: QV_DISPLAY_STATE;
  rate: LongWord;
  i: Integer;
begin
  if InTimer or ((TimerHandlers[0] = nil) and (TimerHandlers[1] = nil)) then Exit;
  now := qv_machine_retrace_count;
  if now <= LastRetrace then Exit;
  FillChar(display, SizeOf(display), 0);
  qv_machine_display(display);
  if display.graphics = 2 then rate := 60 else rate := 70;
  { Ticks in units of 1 / (rate * 65536) s: 1193182 per retrace-second. }
  TickFraction := TickFraction + LongWord(now - LastRetrace) * (1193182 div rate);
  LastRetrace := now;
  InTimer := True;
  try
    while TickFraction >= 65536 do
    begin
      Dec(TickFraction, 65536);
      for i := 0 to 1 do
        if TimerHandlers[i] <> nil then TTimerHandler(TimerHandlers[i])();
    end;
  finally
    InTimer := False;
  end;
end;

end.
