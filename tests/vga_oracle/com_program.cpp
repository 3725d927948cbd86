/*
 * Writes a case out as assembler source: each step becomes a few instructions, appended in step
 * order. The byte tables that the copy loops read are collected in a second stream and placed
 * behind the final halt loop, where execution does not reach them. One counter numbers the labels,
 * so no two steps share a name. Each step loads the registers it needs and otherwise relies on DS
 * pointing at the program and on the direction flag cleared at the start.
 */
#include "com_program.h"

#include <cstdio>
#include <sstream>

namespace quorvan::oracle {

namespace {

std::string h(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

// ES:DI at a linear address, the offset kept below 16 so that up to FFF0h
// bytes follow in one segment.
void pointAt(std::ostringstream& a, uint32_t linear) {
    // A1234h becomes ES = A123h, DI = 4. Even from DI = 15, FFF0h bytes end at offset FFFEh, so DI
    // does not wrap.
    a << "  mov ax, " << h(linear >> 4) << "\n  mov es, ax\n  mov di, " << h(linear & 15) << "\n";
}

}  // namespace

std::string comSource(const Case& c, const std::string& marker) {
    std::ostringstream a, data;
    a << "; " << c.name << ": generated from its case file\n  org 0x100\n  cld\n";
    int label = 0;
    for (const Step& s : c.steps) {
        a << "; line " << s.line << "\n";
        uint32_t linear = uint32_t{s.segment} * 16 + s.offset;
        switch (s.kind) {
        case StepKind::Int10:
            // BP is saved because some video BIOSes do not preserve it.
            a << "  mov ax, " << h(s.ax) << "\n  mov bx, " << h(s.bx) << "\n  mov cx, " << h(s.cx) << "\n  mov dx, "
              << h(s.dx) << "\n  push bp\n  int 0x10\n  pop bp\n";
            break;
        case StepKind::Out:
            a << "  mov dx, " << h(s.port) << "\n";
            for (uint8_t b : s.bytes) a << "  mov al, " << h(b) << "\n  out dx, al\n";
            break;
        case StepKind::In:
            a << "  mov dx, " << h(s.port) << "\n  in al, dx\n";
            break;
        case StepKind::Modify:
            a << "  mov dx, " << h(s.port) << "\n  mov al, " << h(s.index) << "\n  out dx, al\n  inc dx\n";
            // With nothing to keep, the old value is not read at all, which spares the port a
            // read. Otherwise keep F0h and set 05h turn 3Ch into 30h, then 35h.
            if (s.keep) a << "  in al, dx\n  and al, " << h(s.keep) << "\n  or al, " << h(s.set) << "\n";
            else a << "  mov al, " << h(s.set) << "\n";
            a << "  out dx, al\n";
            break;
        case StepKind::Poke:
        case StepKind::VgaWrite: {
            // One segment: the bytes are copied with movsb, one store each,
            // as a program's byte writes through a pointer.
            a << "  mov ax, " << h(s.segment) << "\n  mov es, ax\n  mov di, " << h(s.offset) << "\n  mov si, bytes" << label
              << "\n  mov cx, " << h(static_cast<uint32_t>(s.bytes.size())) << "\n.copy" << label
              << ":\n  movsb\n  loop .copy" << label << "\n";
            data << "bytes" << label << ":\n  db ";
            for (size_t i = 0; i < s.bytes.size(); ++i) data << (i ? ", " : "") << h(s.bytes[i]);
            data << "\n";
            ++label;
            break;
        }
        case StepKind::VgaRead:
            a << "  mov ax, " << h(s.segment) << "\n  mov es, ax\n  mov al, [es:" << h(s.offset) << "]\n";
            break;
        case StepKind::VgaCopy:
            // DS is restored because later copy steps read their bytes through it.
            a << "  push ds\n  mov ax, " << h(s.segment) << "\n  mov ds, ax\n  mov es, ax\n  mov si, " << h(s.offset)
              << "\n  mov di, " << h(s.target) << "\n  mov cx, " << h(s.count) << "\n  rep movsb\n  pop ds\n";
            break;
        case StepKind::Fill: {
            uint32_t done = 0;
            uint8_t value = s.value;
            while (done < s.count) {
                // A count of 100000h takes 17 rounds: 16 of FFF0h bytes and one of 100h.
                uint32_t chunk = std::min<uint32_t>(s.count - done, 0xFFF0);
                pointAt(a, linear + done);
                a << "  mov cx, " << h(chunk) << "\n  mov al, " << h(value) << "\n";
                if (s.increment == 0) {
                    a << "  rep stosb\n";
                } else {
                    a << ".fill" << label << ":\n  stosb\n  add al, " << h(s.increment) << "\n  loop .fill" << label << "\n";
                    ++label;
                }
                // Carries the value into the next chunk modulo 256, as AL wraps: from 10h with
                // increment 3, FFF0h bytes add 2FFD0h, so the next chunk starts at E0h.
                value = static_cast<uint8_t>(value + chunk * s.increment);
                done += chunk;
            }
            break;
        }
        case StepKind::Wait:
            // The first loop lets a retrace already under way pass; without it the wait could end
            // in the middle of one.
            a << "  mov dx, 0x3DA\n.out" << label << ":\n  in al, dx\n  test al, 8\n  jnz .out" << label << "\n.in" << label
              << ":\n  in al, dx\n  test al, 8\n  jz .in" << label << "\n";
            ++label;
            break;
        }
    }
    // DOS create (3Ch) and close (3Eh): the marker tells the test to look.
    a << "; the picture is complete\n  push cs\n  pop ds\n  mov ah, 0x3C\n  xor cx, cx\n  mov dx, marker\n  int 0x21\n"
         "  jc .halt\n  mov bx, ax\n  mov ah, 0x3E\n  int 0x21\n.halt:\n  sti\n  hlt\n  jmp .halt\n";
    // DOS takes the file name as text ending in a zero byte.
    a << "marker:\n  db '" << marker << "', 0\n" << data.str();
    return a.str();
}

}  // namespace quorvan::oracle
