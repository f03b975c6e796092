"""A small module made for a test: one looped sample, a C-2 on the first row of each pattern."""


def two_tunes():
    """Two patterns, the first ending in B00: its second pattern is a sub-song of its own (7.68 s each)."""
    header = bytearray(1084)
    header[0:9] = b'two tunes'
    header[43], header[45], header[49] = 16, 64, 16  # instrument 1: 32 bytes, volume 64, looped
    header[950], header[951], header[952:954] = 2, 127, b'\x00\x01'
    header[1080:1084] = b'M.K.'
    patterns = bytearray(2048)
    for p in range(2):
        patterns[p * 1024:p * 1024 + 3] = b'\x01\xac\x10'  # C-2 01 on row 0
    patterns[63 * 16 + 6:63 * 16 + 8] = b'\x0b\x00'  # B00 on pattern 0's last row
    return bytes(header) + bytes(patterns) + bytes([60] * 16 + [196] * 16)
