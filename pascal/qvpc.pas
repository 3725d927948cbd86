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
  { Mem, MemW and MemL: a value of T at a linear address, little-endian as
    the PC keeps it; an address that no memory backs reads as all ones and
    takes no writes. }
  generic TQvMem<T> = object
    function Get(a: LongInt): T;
    procedure Put(a: LongInt; v: T);
    property Value[a: LongInt]: T read Get write Put; default;
  end;
  TQvMemB = specialize TQvMem<Byte>;
  TQvMemW = specialize TQvMem<Word>;
  TQvMemL = specialize TQvMem<LongInt>;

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

function TQvMem.Get(a: LongInt): T;
var q: Pointer;
begin
  q := qv_machine_linear(LongWord(a), SizeOf(T));
  if q = nil then FillChar(Result, SizeOf(T), $FF)
  else
  begin
    Move(q^, Result, SizeOf(T));
    Result := LEtoN(Result);
  end;
end;

procedure TQvMem.Put(a: LongInt; v: T);
var q: Pointer;
begin
  q := qv_machine_linear(LongWord(a), SizeOf(T));
  if q <> nil then
  begin
    v := NtoLE(v);
    Move(v, q^, SizeOf(T));
  end;
end;

function Ptr(Seg, Ofs: Word): Pointer;
begin
  Ptr := qv_machine_linear(LongWord(Seg) * 16 + Ofs, 1);
end;

end.
