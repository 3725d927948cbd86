{ qvpc: the PC's ports and memory as Turbo Pascal programs reach them,
  over the emulated PC. Crt and Dos hand these on, so a program's uses
  clause stays as it was.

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

end.
