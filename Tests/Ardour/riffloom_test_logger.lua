ardour {
    ["type"] = "dsp",
    name = "Riffloom Test Logger",
    category = "Utility",
    license = "MIT",
    author = "Riffloom tests",
    description = [[Stands after the plug-in: passes its MIDI on, counts the cycles it runs in and keeps
the first events the plug-in sends, each with the sample it came at counted from the transport's
start, for the session script to read.]]
}

local capacity = 4096
local fields = 4 -- sample, status, data 1, data 2

function dsp_ioconfig () return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } } end

function dsp_init (rate)
    -- Slot 0 holds the event count, slot 1 the cycle count, then one record of `fields`
    -- integers per event.
    self:shmem ():allocate (2 + capacity * fields)
    self:shmem ():clear ()
end

function dsp_run (_, _, n_samples)
    local shmem = self:shmem ()
    local records = shmem:to_int (2):array ()
    local count = shmem:atomic_get_int (0)
    local cycleStart = Session:transport_rolling () and Session:transport_sample () or -1

    for i, event in ipairs (midiin) do
        midiout[i] = event
        if count < capacity then
            local data = event["data"]
            local base = count * fields
            records[base + 1] = cycleStart >= 0 and cycleStart + event["time"] - 1 or -1
            records[base + 2] = data[1] or 0
            records[base + 3] = data[2] or 0
            records[base + 4] = data[3] or 0
            count = count + 1
        end
    end

    shmem:atomic_set_int (0, count)
    shmem:atomic_set_int (1, shmem:atomic_get_int (1) + 1)
end
