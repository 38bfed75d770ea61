ardour {
    ["type"] = "dsp",
    name = "Riffloom Test Input",
    category = "Utility",
    license = "MIT",
    author = "Riffloom tests",
    description = [[Stands before the plug-in: holds a C major chord while "Chord" is on and sends one
program change whenever "Program change" is raised to a new value.]]
}

function dsp_ioconfig () return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } } end

function dsp_params ()
    return {
        { ["type"] = "input", name = "Chord", min = 0, max = 1, default = 0, toggled = true },
        { ["type"] = "input", name = "Program change", min = 0, max = 128, default = 0, integer = true },
    }
end

local chord = { 60, 64, 67 }
local holding = false
local lastProgramChange = 0

function dsp_run (_, _, n_samples)
    local ctrl = CtrlPorts:array ()
    local count = 0
    local function send (data)
        count = count + 1
        midiout[count] = { time = 1, data = data }
    end

    for _, event in ipairs (midiin) do
        count = count + 1
        midiout[count] = event
    end

    local hold = ctrl[1] > 0.5
    if hold ~= holding then
        for _, note in ipairs (chord) do
            send (hold and { 0x90, note, 100 } or { 0x80, note, 0 })
        end
        holding = hold
    end

    -- "Program change" n sends program n - 1; 0 sends nothing.
    local programChange = math.floor (ctrl[2] + 0.5)
    if programChange ~= lastProgramChange then
        if programChange > 0 then send ({ 0xC0, programChange - 1 }) end
        lastProgramChange = programChange
    end
end
