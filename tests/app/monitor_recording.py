"""Records what a sound server's sink plays, from its monitor."""
import array
import subprocess

RATE = 44100


def record(sink, seconds, sample_format, channels):
    """The next SECONDS of SINK's monitor at RATE, as an array of samples:
    sample_format "s16le" gives 16-bit integers, "float32le" floats;
    channels interleaved."""
    typecode, size = {"s16le": ("h", 2), "float32le": ("f", 4)}[sample_format]
    recorder = subprocess.Popen(
        ["parec", f"--device={sink}.monitor", "--raw", f"--format={sample_format}", f"--channels={channels}",
         f"--rate={RATE}", "--latency-msec=20"],
        stdout=subprocess.PIPE)
    frame = size * channels
    wanted = int(RATE * seconds) * frame
    data = b""
    while len(data) < wanted:
        chunk = recorder.stdout.read(wanted - len(data))
        if not chunk:
            break
        data += chunk
    recorder.kill()
    recorder.wait()
    return array.array(typecode, data[: len(data) // frame * frame])
