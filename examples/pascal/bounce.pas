{ BOUNCE.PAS - balls bouncing in 320 x 200 x 256 under a mouse-style
  cursor, a title in a font and a clock driven by the timer interrupt.
  Esc or F10 ends it early. The font TERMINUS-16.QVF is loaded from the
  folder named on the command line, else the current one:

    qvfpc bounce.pas
    ./bounce build/default/fonts }
program Bounce;

uses Crt, Dos, quorvan;

const
  Mode = $150;             { VBE 320 x 200 x 256 }
  ScreenW = 320;
  ScreenH = 200;
  BallSize = 12;
  Balls = 5;
  Background = 16;
  Frames = 90;             { the demo ends by itself after this many frames }

type
  TBallSprite = record
    Header: QV_IMAGE_HEADER;
    Pixels: array[0..BallSize - 1, 0..BallSize - 1] of Byte;
  end;
  TArrow = record
    Header: QV_IMAGE_HEADER;
    Pixels: array[0..9, 0..6] of Byte;
  end;
  TBall = record
    X, Y, DX, DY: Integer;
    Sprite: TBallSprite;
  end;

const
  ArrowShape: array[0..9] of string[7] = (
    'X      ', 'XX     ', 'X#X    ', 'X##X   ', 'X###X  ',
    'X####X ', 'X#####X', 'X##XXXX', 'X#X    ', 'XX     ');

var
  Ticks: LongInt;
  OldTimer: Pointer;
  Ball: array[1..Balls] of TBall;
  Arrow: TArrow;
  Info: PQV_MODE_INFO;
  Frame, I: Integer;
  Key: Char;
  Done: Boolean;
  Clock: string[20];

{$F+}
procedure TimerTick; interrupt;
begin
  Inc(Ticks);
end;
{$F-}

procedure MakePalette;
var
  I: Integer;
begin
  { Five ramps of 16 shades for the balls, from colour 32 on. }
  for I := 0 to 15 do
  begin
    SETRGBREG(32 + I, 20 + I * 2, 0, 0, False);
    SETRGBREG(48 + I, 0, 20 + I * 2, 0, False);
    SETRGBREG(64 + I, 0, 0, 20 + I * 2, False);
    SETRGBREG(80 + I, 20 + I * 2, 20 + I * 2, 0, False);
    SETRGBREG(96 + I, 20 + I * 2, 0, 20 + I * 2, False);
  end;
  SETRGBREG(Background, 4, 6, 14, False);
  SETRGBREG(1, 63, 63, 63, False);   { white }
  SETRGBREG(2, 0, 0, 0, False);      { black }
  SETRGBREG(3, 63, 52, 0, False);    { gold }
  SETRGBREG(4, 40, 30, 0, False);    { dark gold }
end;

procedure MakeBall(var S: TBallSprite; Ramp: Byte);
var
  X, Y, D: Integer;
begin
  S.Header.width := BallSize;
  S.Header.height := BallSize;
  for Y := 0 to BallSize - 1 do
    for X := 0 to BallSize - 1 do
    begin
      D := Sqr(2 * X - BallSize + 1) + Sqr(2 * Y - BallSize + 1);
      if D > Sqr(BallSize) then
        S.Pixels[Y, X] := 0                       { transparent }
      else
        S.Pixels[Y, X] := Ramp + 15 - (Sqr(2 * X - 4) + Sqr(2 * Y - 4)) * 15 div (4 * Sqr(BallSize));
    end;
end;

procedure MakeArrow;
var
  X, Y: Integer;
begin
  Arrow.Header.width := 7;
  Arrow.Header.height := 10;
  for Y := 0 to 9 do
    for X := 0 to 6 do
      case ArrowShape[Y][X + 1] of
        'X': Arrow.Pixels[Y, X] := 2;
        '#': Arrow.Pixels[Y, X] := 1;
      else
        Arrow.Pixels[Y, X] := 0;
      end;
end;

procedure DrawScene;
var
  I: Integer;
begin
  SETCOL(Background);
  BAR(0, 24, ScreenW - 1, ScreenH - 1);
  for I := 1 to Balls do
    with Ball[I] do
      PUTSPR(X, Y, @Sprite);
end;

procedure MoveBalls;
var
  I: Integer;
begin
  for I := 1 to Balls do
    with Ball[I] do
    begin
      X := X + DX;
      Y := Y + DY;
      if (X < 0) or (X > ScreenW - BallSize) then begin DX := -DX; X := X + 2 * DX; end;
      if (Y < 24) or (Y > ScreenH - BallSize) then begin DY := -DY; Y := Y + 2 * DY; end;
    end;
end;

begin
  GETVBEVER;
  if ParamCount > 0 then ChDir(ParamStr(1));
  LOADFONT('terminus-16.qvf', 0);
  SETVESAMODE($4000 or Mode);
  Info := GETMODEINFO(Mode);
  SETPARAMS(Info^.x_resolution, Info^.y_resolution);
  CREATEVSEG;
  MakePalette;
  SETCOL(Background);
  CLEAR;

  { The title bar, in the font. }
  SETCOL(4);
  BAR(0, 0, ScreenW - 1, 23);
  SETFONT(GETFONTNUM('Terminus16'));
  SETFCOL(3, 3, 3);
  WRTSTR((ScreenW - GETSTRLEN('Bouncing in Pascal')) div 2, 4, 'Bouncing in Pascal');

  for I := 1 to Balls do
    with Ball[I] do
    begin
      X := 20 + I * 45;
      Y := 40 + I * 17;
      DX := 1 + I mod 3;
      DY := 3 - I mod 2;
      if Odd(I) then DX := -DX;
      MakeBall(Sprite, 16 + I * 16);
    end;

  MakeArrow;
  SETCURSOR(0, 0, @Arrow);
  SETCURSWIN(0, 24, ScreenW - 1, ScreenH - 1);
  MOVECURS(160, 100);

  GetIntVec($1C, OldTimer);
  SetIntVec($1C, @TimerTick);

  Frame := 0;
  Done := False;
  repeat
    repeat until Port[$3DA] and 8 = 0;     { wait for the next retrace }
    repeat until Port[$3DA] and 8 <> 0;
    HIDECURS;
    MoveBalls;
    DrawScene;
    OFSCURS(1, 1);
    SHOWCURS;
    Inc(Frame);
    if KeyPressed then
    begin
      Key := ReadKey;
      if Key = #0 then
        Done := ReadKey = #68            { F10 }
      else
        Done := Key = #27;               { Esc }
    end;
  until Done or (Frame >= Frames);

  SetIntVec($1C, OldTimer);
  TextMode(CO80);
  TextColor(Yellow);
  Str(Ticks * 10 div 182, Clock);
  WriteLn('Bounce: ', Frame, ' frames in ', Clock, ' seconds.');
  NormVideo;
end.
