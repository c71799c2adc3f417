// ---------------------------------------------------------------------------
// dma_uart_ctrl: register bank, two DMA channels, UART transmitter/receiver,
// interrupt aggregation and a small command sequencer.
// ---------------------------------------------------------------------------
`timescale 1ns / 1ps

module dma_uart_ctrl #(
    parameter ADDR_W   = 12,
    parameter DATA_W   = 32,
    parameter FIFO_AW  = 4,
    parameter CLK_HZ   = 100_000_000
) (
    input  wire                clk,
    input  wire                rst_n,
    // register bus
    input  wire                bus_sel,
    input  wire                bus_wr,
    input  wire [11:0]         bus_addr,
    input  wire [31:0]         bus_wdata,
    output reg  [31:0]         bus_rdata,
    output reg                 bus_ready,
    // UART pins
    input  wire                uart_rx,
    output reg                 uart_tx,
    // memory port
    output reg                 mem_req,
    output reg  [31:0]         mem_addr,
    input  wire                mem_gnt,
    input  wire [31:0]         mem_rdata,
    input  wire                mem_rvalid,
    output wire                irq
);

    localparam [2:0] S_IDLE = 3'd0,
                     S_REQ  = 3'd1,
                     S_WAIT = 3'd2,
                     S_DATA = 3'd3,
                     S_DONE = 3'd4;

    reg  [31:0] cfg_r00;      // configuration register 0
    reg  [15:0] cfg_r01;      // configuration register 1
    reg  [3:0] cfg_r02;      // configuration register 2
    reg  [7:0] cfg_r03;      // configuration register 3
    reg  [7:0] cfg_r04;      // configuration register 4
    reg  cfg_r05;      // configuration register 5
    reg  [7:0] cfg_r06;      // configuration register 6
    reg  [31:0] cfg_r07;      // configuration register 7
    reg  cfg_r08;      // configuration register 8
    reg  [7:0] cfg_r09;      // configuration register 9
    reg  cfg_r10;      // configuration register 10
    reg  [15:0] cfg_r11;      // configuration register 11
    reg  [7:0] cfg_r12;      // configuration register 12
    reg  [7:0] cfg_r13;      // configuration register 13
    reg  [3:0] cfg_r14;      // configuration register 14
    reg  [3:0] cfg_r15;      // configuration register 15
    reg  [7:0] cfg_r16;      // configuration register 16
    reg  [15:0] cfg_r17;      // configuration register 17
    reg  [7:0] cfg_r18;      // configuration register 18
    reg  cfg_r19;      // configuration register 19
    reg  [3:0] cfg_r20;      // configuration register 20
    reg  [7:0] cfg_r21;      // configuration register 21
    reg  cfg_r22;      // configuration register 22
    reg  [7:0] cfg_r23;      // configuration register 23
    reg  [15:0] cfg_r24;      // configuration register 24
    reg  cfg_r25;      // configuration register 25
    reg  [7:0] cfg_r26;      // configuration register 26
    reg  cfg_r27;      // configuration register 27
    reg  cfg_r28;      // configuration register 28
    reg  [3:0] cfg_r29;      // configuration register 29
    reg  [7:0] cfg_r30;      // configuration register 30
    reg  [15:0] cfg_r31;      // configuration register 31
    reg  [7:0] cfg_r32;      // configuration register 32
    reg  cfg_r33;      // configuration register 33
    reg  [15:0] cfg_r34;      // configuration register 34
    reg  [31:0] cfg_r35;      // configuration register 35
    reg  [3:0] cfg_r36;      // configuration register 36
    reg  [15:0] cfg_r37;      // configuration register 37
    reg  cfg_r38;      // configuration register 38
    reg  [7:0] cfg_r39;      // configuration register 39
    reg  cfg_r40;      // configuration register 40
    reg  [31:0] cfg_r41;      // configuration register 41
    reg  cfg_r42;      // configuration register 42
    reg  [15:0] cfg_r43;      // configuration register 43
    reg  [7:0] cfg_r44;      // configuration register 44
    reg  cfg_r45;      // configuration register 45
    reg  cfg_r46;      // configuration register 46
    reg  [15:0] cfg_r47;      // configuration register 47

    wire        sel_r00 = bus_sel && (bus_addr[11:2] == 10'd0);
    wire        sel_r01 = bus_sel && (bus_addr[11:2] == 10'd1);
    wire        sel_r02 = bus_sel && (bus_addr[11:2] == 10'd2);
    wire        sel_r03 = bus_sel && (bus_addr[11:2] == 10'd3);
    wire        sel_r04 = bus_sel && (bus_addr[11:2] == 10'd4);
    wire        sel_r05 = bus_sel && (bus_addr[11:2] == 10'd5);
    wire        sel_r06 = bus_sel && (bus_addr[11:2] == 10'd6);
    wire        sel_r07 = bus_sel && (bus_addr[11:2] == 10'd7);
    wire        sel_r08 = bus_sel && (bus_addr[11:2] == 10'd8);
    wire        sel_r09 = bus_sel && (bus_addr[11:2] == 10'd9);
    wire        sel_r10 = bus_sel && (bus_addr[11:2] == 10'd10);
    wire        sel_r11 = bus_sel && (bus_addr[11:2] == 10'd11);
    wire        sel_r12 = bus_sel && (bus_addr[11:2] == 10'd12);
    wire        sel_r13 = bus_sel && (bus_addr[11:2] == 10'd13);
    wire        sel_r14 = bus_sel && (bus_addr[11:2] == 10'd14);
    wire        sel_r15 = bus_sel && (bus_addr[11:2] == 10'd15);
    wire        sel_r16 = bus_sel && (bus_addr[11:2] == 10'd16);
    wire        sel_r17 = bus_sel && (bus_addr[11:2] == 10'd17);
    wire        sel_r18 = bus_sel && (bus_addr[11:2] == 10'd18);
    wire        sel_r19 = bus_sel && (bus_addr[11:2] == 10'd19);
    wire        sel_r20 = bus_sel && (bus_addr[11:2] == 10'd20);
    wire        sel_r21 = bus_sel && (bus_addr[11:2] == 10'd21);
    wire        sel_r22 = bus_sel && (bus_addr[11:2] == 10'd22);
    wire        sel_r23 = bus_sel && (bus_addr[11:2] == 10'd23);
    wire        sel_r24 = bus_sel && (bus_addr[11:2] == 10'd24);
    wire        sel_r25 = bus_sel && (bus_addr[11:2] == 10'd25);
    wire        sel_r26 = bus_sel && (bus_addr[11:2] == 10'd26);
    wire        sel_r27 = bus_sel && (bus_addr[11:2] == 10'd27);
    wire        sel_r28 = bus_sel && (bus_addr[11:2] == 10'd28);
    wire        sel_r29 = bus_sel && (bus_addr[11:2] == 10'd29);
    wire        sel_r30 = bus_sel && (bus_addr[11:2] == 10'd30);
    wire        sel_r31 = bus_sel && (bus_addr[11:2] == 10'd31);
    wire        sel_r32 = bus_sel && (bus_addr[11:2] == 10'd32);
    wire        sel_r33 = bus_sel && (bus_addr[11:2] == 10'd33);
    wire        sel_r34 = bus_sel && (bus_addr[11:2] == 10'd34);
    wire        sel_r35 = bus_sel && (bus_addr[11:2] == 10'd35);
    wire        sel_r36 = bus_sel && (bus_addr[11:2] == 10'd36);
    wire        sel_r37 = bus_sel && (bus_addr[11:2] == 10'd37);
    wire        sel_r38 = bus_sel && (bus_addr[11:2] == 10'd38);
    wire        sel_r39 = bus_sel && (bus_addr[11:2] == 10'd39);
    wire        sel_r40 = bus_sel && (bus_addr[11:2] == 10'd40);
    wire        sel_r41 = bus_sel && (bus_addr[11:2] == 10'd41);
    wire        sel_r42 = bus_sel && (bus_addr[11:2] == 10'd42);
    wire        sel_r43 = bus_sel && (bus_addr[11:2] == 10'd43);
    wire        sel_r44 = bus_sel && (bus_addr[11:2] == 10'd44);
    wire        sel_r45 = bus_sel && (bus_addr[11:2] == 10'd45);
    wire        sel_r46 = bus_sel && (bus_addr[11:2] == 10'd46);
    wire        sel_r47 = bus_sel && (bus_addr[11:2] == 10'd47);

    // Register writes
    always @(posedge clk or negedge rst_n) begin
        if (!rst_n) begin
            cfg_r00 <= 0;
            cfg_r01 <= 0;
            cfg_r02 <= 0;
            cfg_r03 <= 0;
            cfg_r04 <= 0;
            cfg_r05 <= 0;
            cfg_r06 <= 0;
            cfg_r07 <= 0;
            cfg_r08 <= 0;
            cfg_r09 <= 0;
            cfg_r10 <= 0;
            cfg_r11 <= 0;
            cfg_r12 <= 0;
            cfg_r13 <= 0;
            cfg_r14 <= 0;
            cfg_r15 <= 0;
            cfg_r16 <= 0;
            cfg_r17 <= 0;
            cfg_r18 <= 0;
            cfg_r19 <= 0;
            cfg_r20 <= 0;
            cfg_r21 <= 0;
            cfg_r22 <= 0;
            cfg_r23 <= 0;
            cfg_r24 <= 0;
            cfg_r25 <= 0;
            cfg_r26 <= 0;
            cfg_r27 <= 0;
            cfg_r28 <= 0;
            cfg_r29 <= 0;
            cfg_r30 <= 0;
            cfg_r31 <= 0;
            cfg_r32 <= 0;
            cfg_r33 <= 0;
            cfg_r34 <= 0;
            cfg_r35 <= 0;
            cfg_r36 <= 0;
            cfg_r37 <= 0;
            cfg_r38 <= 0;
            cfg_r39 <= 0;
            cfg_r40 <= 0;
            cfg_r41 <= 0;
            cfg_r42 <= 0;
            cfg_r43 <= 0;
            cfg_r44 <= 0;
            cfg_r45 <= 0;
            cfg_r46 <= 0;
            cfg_r47 <= 0;
        end else if (bus_wr) begin
            if (sel_r00) cfg_r00 <= bus_wdata;
            if (sel_r01) cfg_r01 <= bus_wdata;
            if (sel_r02) cfg_r02 <= bus_wdata;
            if (sel_r03) cfg_r03 <= bus_wdata;
            if (sel_r04) cfg_r04 <= bus_wdata;
            if (sel_r05) cfg_r05 <= bus_wdata;
            if (sel_r06) cfg_r06 <= bus_wdata;
            if (sel_r07) cfg_r07 <= bus_wdata;
            if (sel_r08) cfg_r08 <= bus_wdata;
            if (sel_r09) cfg_r09 <= bus_wdata;
            if (sel_r10) cfg_r10 <= bus_wdata;
            if (sel_r11) cfg_r11 <= bus_wdata;
            if (sel_r12) cfg_r12 <= bus_wdata;
            if (sel_r13) cfg_r13 <= bus_wdata;
            if (sel_r14) cfg_r14 <= bus_wdata;
            if (sel_r15) cfg_r15 <= bus_wdata;
            if (sel_r16) cfg_r16 <= bus_wdata;
            if (sel_r17) cfg_r17 <= bus_wdata;
            if (sel_r18) cfg_r18 <= bus_wdata;
            if (sel_r19) cfg_r19 <= bus_wdata;
            if (sel_r20) cfg_r20 <= bus_wdata;
            if (sel_r21) cfg_r21 <= bus_wdata;
            if (sel_r22) cfg_r22 <= bus_wdata;
            if (sel_r23) cfg_r23 <= bus_wdata;
            if (sel_r24) cfg_r24 <= bus_wdata;
            if (sel_r25) cfg_r25 <= bus_wdata;
            if (sel_r26) cfg_r26 <= bus_wdata;
            if (sel_r27) cfg_r27 <= bus_wdata;
            if (sel_r28) cfg_r28 <= bus_wdata;
            if (sel_r29) cfg_r29 <= bus_wdata;
            if (sel_r30) cfg_r30 <= bus_wdata;
            if (sel_r31) cfg_r31 <= bus_wdata;
            if (sel_r32) cfg_r32 <= bus_wdata;
            if (sel_r33) cfg_r33 <= bus_wdata;
            if (sel_r34) cfg_r34 <= bus_wdata;
            if (sel_r35) cfg_r35 <= bus_wdata;
            if (sel_r36) cfg_r36 <= bus_wdata;
            if (sel_r37) cfg_r37 <= bus_wdata;
            if (sel_r38) cfg_r38 <= bus_wdata;
            if (sel_r39) cfg_r39 <= bus_wdata;
            if (sel_r40) cfg_r40 <= bus_wdata;
            if (sel_r41) cfg_r41 <= bus_wdata;
            if (sel_r42) cfg_r42 <= bus_wdata;
            if (sel_r43) cfg_r43 <= bus_wdata;
            if (sel_r44) cfg_r44 <= bus_wdata;
            if (sel_r45) cfg_r45 <= bus_wdata;
            if (sel_r46) cfg_r46 <= bus_wdata;
            if (sel_r47) cfg_r47 <= bus_wdata;
        end
    end

    // Register reads
    always @(*) begin
        bus_rdata = 32'd0;
        case (bus_addr[11:2])
            10'd0: bus_rdata = cfg_r00;
            10'd1: bus_rdata = cfg_r01;
            10'd2: bus_rdata = cfg_r02;
            10'd3: bus_rdata = cfg_r03;
            10'd4: bus_rdata = cfg_r04;
            10'd5: bus_rdata = cfg_r05;
            10'd6: bus_rdata = cfg_r06;
            10'd7: bus_rdata = cfg_r07;
            10'd8: bus_rdata = cfg_r08;
            10'd9: bus_rdata = cfg_r09;
            10'd10: bus_rdata = cfg_r10;
            10'd11: bus_rdata = cfg_r11;
            10'd12: bus_rdata = cfg_r12;
            10'd13: bus_rdata = cfg_r13;
            10'd14: bus_rdata = cfg_r14;
            10'd15: bus_rdata = cfg_r15;
            10'd16: bus_rdata = cfg_r16;
            10'd17: bus_rdata = cfg_r17;
            10'd18: bus_rdata = cfg_r18;
            10'd19: bus_rdata = cfg_r19;
            10'd20: bus_rdata = cfg_r20;
            10'd21: bus_rdata = cfg_r21;
            10'd22: bus_rdata = cfg_r22;
            10'd23: bus_rdata = cfg_r23;
            10'd24: bus_rdata = cfg_r24;
            10'd25: bus_rdata = cfg_r25;
            10'd26: bus_rdata = cfg_r26;
            10'd27: bus_rdata = cfg_r27;
            10'd28: bus_rdata = cfg_r28;
            10'd29: bus_rdata = cfg_r29;
            10'd30: bus_rdata = cfg_r30;
            10'd31: bus_rdata = cfg_r31;
            10'd32: bus_rdata = cfg_r32;
            10'd33: bus_rdata = cfg_r33;
            10'd34: bus_rdata = cfg_r34;
            10'd35: bus_rdata = cfg_r35;
            10'd36: bus_rdata = cfg_r36;
            10'd37: bus_rdata = cfg_r37;
            10'd38: bus_rdata = cfg_r38;
            10'd39: bus_rdata = cfg_r39;
            10'd40: bus_rdata = cfg_r40;
            10'd41: bus_rdata = cfg_r41;
            10'd42: bus_rdata = cfg_r42;
            10'd43: bus_rdata = cfg_r43;
            10'd44: bus_rdata = cfg_r44;
            10'd45: bus_rdata = cfg_r45;
            10'd46: bus_rdata = cfg_r46;
            10'd47: bus_rdata = cfg_r47;
            default: bus_rdata = 32'hDEAD_BEEF;
        endcase
    end

    always @(posedge clk or negedge rst_n)
        if (!rst_n) bus_ready <= 1'b0;
        else        bus_ready <= bus_sel & ~bus_ready;

    // ---------------- DMA channel 0 ----------------
    reg  [2:0]  ch0_state, ch0_next;
    reg  [31:0] ch0_addr;
    reg  [15:0] ch0_count;
    reg  [FIFO_AW:0] ch0_wptr, ch0_rptr;
    reg  [31:0] ch0_fifo [0:(1<<FIFO_AW)-1];
    wire        ch0_full  = (ch0_wptr[FIFO_AW] != ch0_rptr[FIFO_AW]) &&
                            (ch0_wptr[FIFO_AW-1:0] == ch0_rptr[FIFO_AW-1:0]);
    wire        ch0_empty = (ch0_wptr == ch0_rptr);
    wire        ch0_start = cfg_r00[0];
    wire        ch0_done;

    always @(posedge clk or negedge rst_n) begin
        if (!rst_n)
            ch0_state <= S_IDLE;
        else
            ch0_state <= ch0_next;
    end

    always @(*) begin
        ch0_next = ch0_state;
        case (ch0_state)
            S_IDLE: if (ch0_start) ch0_next = S_REQ;
            S_REQ:  if (mem_gnt)   ch0_next = S_WAIT;
            S_WAIT: if (mem_rvalid) ch0_next = S_DATA;
            S_DATA: begin
                if (ch0_count == 16'd1)
                    ch0_next = S_DONE;
                else if (!ch0_full)
                    ch0_next = S_REQ;
                else
                    ch0_next = S_DATA;
            end
            S_DONE: ch0_next = S_IDLE;
            default: ch0_next = S_IDLE;
        endcase
    end

    always @(posedge clk or negedge rst_n) begin
        if (!rst_n) begin
            ch0_addr  <= 32'd0;
            ch0_count <= 16'd0;
            ch0_wptr  <= 0;
        end else begin
            if (ch0_state == S_IDLE && ch0_start) begin
                ch0_addr  <= cfg_r08;
                ch0_count <= cfg_r16[15:0];
            end
            if (mem_rvalid && ch0_state == S_WAIT) begin
                ch0_fifo[ch0_wptr[FIFO_AW-1:0]] <= mem_rdata;
                ch0_wptr  <= ch0_wptr + 1'b1;
                ch0_addr  <= ch0_addr + 32'd4;
                ch0_count <= ch0_count - 16'd1;
            end
        end
    end

    assign ch0_done = (ch0_state == S_DONE);

    dma_fifo_mon #(
        .DEPTH (1 << FIFO_AW),
        .WIDTH (32)
    ) u_ch0_mon (
        .clk    (clk),
        .rst_n  (rst_n),
        .wptr   (ch0_wptr),
        .rptr   (ch0_rptr),
        .full   (ch0_full),
        .empty  (ch0_empty)
    );

    // ---------------- DMA channel 1 ----------------
    reg  [2:0]  ch1_state, ch1_next;
    reg  [31:0] ch1_addr;
    reg  [15:0] ch1_count;
    reg  [FIFO_AW:0] ch1_wptr, ch1_rptr;
    reg  [31:0] ch1_fifo [0:(1<<FIFO_AW)-1];
    wire        ch1_full  = (ch1_wptr[FIFO_AW] != ch1_rptr[FIFO_AW]) &&
                            (ch1_wptr[FIFO_AW-1:0] == ch1_rptr[FIFO_AW-1:0]);
    wire        ch1_empty = (ch1_wptr == ch1_rptr);
    wire        ch1_start = cfg_r01[0];
    wire        ch1_done;

    always @(posedge clk or negedge rst_n) begin
        if (!rst_n)
            ch1_state <= S_IDLE;
        else
            ch1_state <= ch1_next;
    end

    always @(*) begin
        ch1_next = ch1_state;
        case (ch1_state)
            S_IDLE: if (ch1_start) ch1_next = S_REQ;
            S_REQ:  if (mem_gnt)   ch1_next = S_WAIT;
            S_WAIT: if (mem_rvalid) ch1_next = S_DATA;
            S_DATA: begin
                if (ch1_count == 16'd1)
                    ch1_next = S_DONE;
                else if (!ch1_full)
                    ch1_next = S_REQ;
                else
                    ch1_next = S_DATA;
            end
            S_DONE: ch1_next = S_IDLE;
            default: ch1_next = S_IDLE;
        endcase
    end

    always @(posedge clk or negedge rst_n) begin
        if (!rst_n) begin
            ch1_addr  <= 32'd0;
            ch1_count <= 16'd0;
            ch1_wptr  <= 0;
        end else begin
            if (ch1_state == S_IDLE && ch1_start) begin
                ch1_addr  <= cfg_r09;
                ch1_count <= cfg_r17[15:0];
            end
            if (mem_rvalid && ch1_state == S_WAIT) begin
                ch1_fifo[ch1_wptr[FIFO_AW-1:0]] <= mem_rdata;
                ch1_wptr  <= ch1_wptr + 1'b1;
                ch1_addr  <= ch1_addr + 32'd4;
                ch1_count <= ch1_count - 16'd1;
            end
        end
    end

    assign ch1_done = (ch1_state == S_DONE);

    dma_fifo_mon #(
        .DEPTH (1 << FIFO_AW),
        .WIDTH (32)
    ) u_ch1_mon (
        .clk    (clk),
        .rst_n  (rst_n),
        .wptr   (ch1_wptr),
        .rptr   (ch1_rptr),
        .full   (ch1_full),
        .empty  (ch1_empty)
    );

    // ---------------- DMA channel 2 ----------------
    reg  [2:0]  ch2_state, ch2_next;
    reg  [31:0] ch2_addr;
    reg  [15:0] ch2_count;
    reg  [FIFO_AW:0] ch2_wptr, ch2_rptr;
    reg  [31:0] ch2_fifo [0:(1<<FIFO_AW)-1];
    wire        ch2_full  = (ch2_wptr[FIFO_AW] != ch2_rptr[FIFO_AW]) &&
                            (ch2_wptr[FIFO_AW-1:0] == ch2_rptr[FIFO_AW-1:0]);
    wire        ch2_empty = (ch2_wptr == ch2_rptr);
    wire        ch2_start = cfg_r02[0];
    wire        ch2_done;

    always @(posedge clk or negedge rst_n) begin
        if (!rst_n)
            ch2_state <= S_IDLE;
        else
            ch2_state <= ch2_next;
    end

    always @(*) begin
        ch2_next = ch2_state;
        case (ch2_state)
            S_IDLE: if (ch2_start) ch2_next = S_REQ;
            S_REQ:  if (mem_gnt)   ch2_next = S_WAIT;
            S_WAIT: if (mem_rvalid) ch2_next = S_DATA;
            S_DATA: begin
                if (ch2_count == 16'd1)
                    ch2_next = S_DONE;
                else if (!ch2_full)
                    ch2_next = S_REQ;
                else
                    ch2_next = S_DATA;
            end
            S_DONE: ch2_next = S_IDLE;
            default: ch2_next = S_IDLE;
        endcase
    end

    always @(posedge clk or negedge rst_n) begin
        if (!rst_n) begin
            ch2_addr  <= 32'd0;
            ch2_count <= 16'd0;
            ch2_wptr  <= 0;
        end else begin
            if (ch2_state == S_IDLE && ch2_start) begin
                ch2_addr  <= cfg_r10;
                ch2_count <= cfg_r18[15:0];
            end
            if (mem_rvalid && ch2_state == S_WAIT) begin
                ch2_fifo[ch2_wptr[FIFO_AW-1:0]] <= mem_rdata;
                ch2_wptr  <= ch2_wptr + 1'b1;
                ch2_addr  <= ch2_addr + 32'd4;
                ch2_count <= ch2_count - 16'd1;
            end
        end
    end

    assign ch2_done = (ch2_state == S_DONE);

    dma_fifo_mon #(
        .DEPTH (1 << FIFO_AW),
        .WIDTH (32)
    ) u_ch2_mon (
        .clk    (clk),
        .rst_n  (rst_n),
        .wptr   (ch2_wptr),
        .rptr   (ch2_rptr),
        .full   (ch2_full),
        .empty  (ch2_empty)
    );

    // ---------------- DMA channel 3 ----------------
    reg  [2:0]  ch3_state, ch3_next;
    reg  [31:0] ch3_addr;
    reg  [15:0] ch3_count;
    reg  [FIFO_AW:0] ch3_wptr, ch3_rptr;
    reg  [31:0] ch3_fifo [0:(1<<FIFO_AW)-1];
    wire        ch3_full  = (ch3_wptr[FIFO_AW] != ch3_rptr[FIFO_AW]) &&
                            (ch3_wptr[FIFO_AW-1:0] == ch3_rptr[FIFO_AW-1:0]);
    wire        ch3_empty = (ch3_wptr == ch3_rptr);
    wire        ch3_start = cfg_r03[0];
    wire        ch3_done;

    always @(posedge clk or negedge rst_n) begin
        if (!rst_n)
            ch3_state <= S_IDLE;
        else
            ch3_state <= ch3_next;
    end

    always @(*) begin
        ch3_next = ch3_state;
        case (ch3_state)
            S_IDLE: if (ch3_start) ch3_next = S_REQ;
            S_REQ:  if (mem_gnt)   ch3_next = S_WAIT;
            S_WAIT: if (mem_rvalid) ch3_next = S_DATA;
            S_DATA: begin
                if (ch3_count == 16'd1)
                    ch3_next = S_DONE;
                else if (!ch3_full)
                    ch3_next = S_REQ;
                else
                    ch3_next = S_DATA;
            end
            S_DONE: ch3_next = S_IDLE;
            default: ch3_next = S_IDLE;
        endcase
    end

    always @(posedge clk or negedge rst_n) begin
        if (!rst_n) begin
            ch3_addr  <= 32'd0;
            ch3_count <= 16'd0;
            ch3_wptr  <= 0;
        end else begin
            if (ch3_state == S_IDLE && ch3_start) begin
                ch3_addr  <= cfg_r11;
                ch3_count <= cfg_r19[15:0];
            end
            if (mem_rvalid && ch3_state == S_WAIT) begin
                ch3_fifo[ch3_wptr[FIFO_AW-1:0]] <= mem_rdata;
                ch3_wptr  <= ch3_wptr + 1'b1;
                ch3_addr  <= ch3_addr + 32'd4;
                ch3_count <= ch3_count - 16'd1;
            end
        end
    end

    assign ch3_done = (ch3_state == S_DONE);

    dma_fifo_mon #(
        .DEPTH (1 << FIFO_AW),
        .WIDTH (32)
    ) u_ch3_mon (
        .clk    (clk),
        .rst_n  (rst_n),
        .wptr   (ch3_wptr),
        .rptr   (ch3_rptr),
        .full   (ch3_full),
        .empty  (ch3_empty)
    );

    // ---------------- DMA channel 4 ----------------
    reg  [2:0]  ch4_state, ch4_next;
    reg  [31:0] ch4_addr;
    reg  [15:0] ch4_count;
    reg  [FIFO_AW:0] ch4_wptr, ch4_rptr;
    reg  [31:0] ch4_fifo [0:(1<<FIFO_AW)-1];
    wire        ch4_full  = (ch4_wptr[FIFO_AW] != ch4_rptr[FIFO_AW]) &&
                            (ch4_wptr[FIFO_AW-1:0] == ch4_rptr[FIFO_AW-1:0]);
    wire        ch4_empty = (ch4_wptr == ch4_rptr);
    wire        ch4_start = cfg_r04[0];
    wire        ch4_done;

    always @(posedge clk or negedge rst_n) begin
        if (!rst_n)
            ch4_state <= S_IDLE;
        else
            ch4_state <= ch4_next;
    end

    always @(*) begin
        ch4_next = ch4_state;
        case (ch4_state)
            S_IDLE: if (ch4_start) ch4_next = S_REQ;
            S_REQ:  if (mem_gnt)   ch4_next = S_WAIT;
            S_WAIT: if (mem_rvalid) ch4_next = S_DATA;
            S_DATA: begin
                if (ch4_count == 16'd1)
                    ch4_next = S_DONE;
                else if (!ch4_full)
                    ch4_next = S_REQ;
                else
                    ch4_next = S_DATA;
            end
            S_DONE: ch4_next = S_IDLE;
            default: ch4_next = S_IDLE;
        endcase
    end

    always @(posedge clk or negedge rst_n) begin
        if (!rst_n) begin
            ch4_addr  <= 32'd0;
            ch4_count <= 16'd0;
            ch4_wptr  <= 0;
        end else begin
            if (ch4_state == S_IDLE && ch4_start) begin
                ch4_addr  <= cfg_r12;
                ch4_count <= cfg_r20[15:0];
            end
            if (mem_rvalid && ch4_state == S_WAIT) begin
                ch4_fifo[ch4_wptr[FIFO_AW-1:0]] <= mem_rdata;
                ch4_wptr  <= ch4_wptr + 1'b1;
                ch4_addr  <= ch4_addr + 32'd4;
                ch4_count <= ch4_count - 16'd1;
            end
        end
    end

    assign ch4_done = (ch4_state == S_DONE);

    dma_fifo_mon #(
        .DEPTH (1 << FIFO_AW),
        .WIDTH (32)
    ) u_ch4_mon (
        .clk    (clk),
        .rst_n  (rst_n),
        .wptr   (ch4_wptr),
        .rptr   (ch4_rptr),
        .full   (ch4_full),
        .empty  (ch4_empty)
    );

    // ---------------- DMA channel 5 ----------------
    reg  [2:0]  ch5_state, ch5_next;
    reg  [31:0] ch5_addr;
    reg  [15:0] ch5_count;
    reg  [FIFO_AW:0] ch5_wptr, ch5_rptr;
    reg  [31:0] ch5_fifo [0:(1<<FIFO_AW)-1];
    wire        ch5_full  = (ch5_wptr[FIFO_AW] != ch5_rptr[FIFO_AW]) &&
                            (ch5_wptr[FIFO_AW-1:0] == ch5_rptr[FIFO_AW-1:0]);
    wire        ch5_empty = (ch5_wptr == ch5_rptr);
    wire        ch5_start = cfg_r05[0];
    wire        ch5_done;

    always @(posedge clk or negedge rst_n) begin
        if (!rst_n)
            ch5_state <= S_IDLE;
        else
            ch5_state <= ch5_next;
    end

    always @(*) begin
        ch5_next = ch5_state;
        case (ch5_state)
            S_IDLE: if (ch5_start) ch5_next = S_REQ;
            S_REQ:  if (mem_gnt)   ch5_next = S_WAIT;
            S_WAIT: if (mem_rvalid) ch5_next = S_DATA;
            S_DATA: begin
                if (ch5_count == 16'd1)
                    ch5_next = S_DONE;
                else if (!ch5_full)
                    ch5_next = S_REQ;
                else
                    ch5_next = S_DATA;
            end
            S_DONE: ch5_next = S_IDLE;
            default: ch5_next = S_IDLE;
        endcase
    end

    always @(posedge clk or negedge rst_n) begin
        if (!rst_n) begin
            ch5_addr  <= 32'd0;
            ch5_count <= 16'd0;
            ch5_wptr  <= 0;
        end else begin
            if (ch5_state == S_IDLE && ch5_start) begin
                ch5_addr  <= cfg_r13;
                ch5_count <= cfg_r21[15:0];
            end
            if (mem_rvalid && ch5_state == S_WAIT) begin
                ch5_fifo[ch5_wptr[FIFO_AW-1:0]] <= mem_rdata;
                ch5_wptr  <= ch5_wptr + 1'b1;
                ch5_addr  <= ch5_addr + 32'd4;
                ch5_count <= ch5_count - 16'd1;
            end
        end
    end

    assign ch5_done = (ch5_state == S_DONE);

    dma_fifo_mon #(
        .DEPTH (1 << FIFO_AW),
        .WIDTH (32)
    ) u_ch5_mon (
        .clk    (clk),
        .rst_n  (rst_n),
        .wptr   (ch5_wptr),
        .rptr   (ch5_rptr),
        .full   (ch5_full),
        .empty  (ch5_empty)
    );

    // UART transmit path
    localparam integer BAUD_DIV = CLK_HZ / 115200;
    reg [15:0] tx_div;
    reg [3:0]  tx_bit;
    reg [9:0]  tx_shift;
    reg        tx_busy;
    reg [15:0] rx_div;
    reg [3:0]  rx_bit;
    reg [7:0]  rx_shift;
    reg        rx_sync1, rx_sync2;

    always @(posedge clk) begin
        rx_sync1 <= uart_rx;
        rx_sync2 <= rx_sync1;
    end

    always @(posedge clk or negedge rst_n) begin
        if (!rst_n) begin
            tx_div   <= 16'd0;
            tx_bit   <= 4'd0;
            tx_shift <= 10'h3FF;
            tx_busy  <= 1'b0;
            uart_tx  <= 1'b1;
        end else if (!tx_busy && cfg_r40[0]) begin
            tx_shift <= {1'b1, cfg_r41[7:0], 1'b0};
            tx_busy  <= 1'b1;
            tx_div   <= BAUD_DIV[15:0];
        end else if (tx_busy) begin
            if (tx_div == 16'd0) begin
                tx_div   <= BAUD_DIV[15:0];
                uart_tx  <= tx_shift[0];
                tx_shift <= {1'b1, tx_shift[9:1]};
                tx_bit   <= tx_bit + 4'd1;
                if (tx_bit == 4'd9) tx_busy <= 1'b0;
            end else begin
                tx_div <= tx_div - 16'd1;
            end
        end
    end

    // Command sequencer
    reg [7:0]  seq_pc;
    reg [31:0] seq_acc;
    reg [31:0] seq_tmp;
    reg        seq_run;
    wire [7:0] seq_op = cfg_r42[7:0];

    always @(posedge clk or negedge rst_n) begin
        if (!rst_n) begin
            seq_pc  <= 8'd0;
            seq_acc <= 32'd0;
            seq_run <= 1'b0;
        end else if (seq_run) begin
            case (seq_op)
                8'd0: begin seq_acc <= seq_acc ^ cfg_r06; seq_pc <= seq_pc + 8'd1; end
                8'd1: begin seq_acc <= seq_acc | cfg_r45; seq_pc <= seq_pc + 8'd1; end
                8'd2: begin seq_acc <= seq_acc + cfg_r36; seq_pc <= seq_pc + 8'd1; end
                8'd3: begin seq_acc <= seq_acc + cfg_r39; seq_pc <= seq_pc + 8'd1; end
                8'd4: begin seq_acc <= seq_acc - cfg_r31; seq_pc <= seq_pc + 8'd1; end
                8'd5: begin seq_acc <= seq_acc | cfg_r27; seq_pc <= seq_pc + 8'd1; end
                8'd6: begin seq_acc <= seq_acc ^ cfg_r29; seq_pc <= seq_pc + 8'd1; end
                8'd7: begin seq_acc <= seq_acc | cfg_r29; seq_pc <= seq_pc + 8'd1; end
                8'd8: begin seq_acc <= seq_acc ^ cfg_r19; seq_pc <= seq_pc + 8'd1; end
                8'd9: begin seq_acc <= seq_acc - cfg_r11; seq_pc <= seq_pc + 8'd1; end
                8'd10: begin seq_acc <= seq_acc - cfg_r05; seq_pc <= seq_pc + 8'd1; end
                8'd11: begin seq_acc <= seq_acc | cfg_r19; seq_pc <= seq_pc + 8'd1; end
                8'd12: begin seq_acc <= seq_acc | cfg_r31; seq_pc <= seq_pc + 8'd1; end
                8'd13: begin seq_acc <= seq_acc ^ cfg_r46; seq_pc <= seq_pc + 8'd1; end
                8'd14: begin seq_acc <= seq_acc & cfg_r18; seq_pc <= seq_pc + 8'd1; end
                8'd15: begin seq_acc <= seq_acc | cfg_r04; seq_pc <= seq_pc + 8'd1; end
                8'd16: begin seq_acc <= seq_acc + cfg_r32; seq_pc <= seq_pc + 8'd1; end
                8'd17: begin seq_acc <= seq_acc & cfg_r10; seq_pc <= seq_pc + 8'd1; end
                8'd18: begin seq_acc <= seq_acc ^ cfg_r09; seq_pc <= seq_pc + 8'd1; end
                8'd19: begin seq_acc <= seq_acc & cfg_r26; seq_pc <= seq_pc + 8'd1; end
                8'd20: begin seq_acc <= seq_acc + cfg_r42; seq_pc <= seq_pc + 8'd1; end
                8'd21: begin seq_acc <= seq_acc + cfg_r35; seq_pc <= seq_pc + 8'd1; end
                8'd22: begin seq_acc <= seq_acc | cfg_r20; seq_pc <= seq_pc + 8'd1; end
                8'd23: begin seq_acc <= seq_acc ^ cfg_r44; seq_pc <= seq_pc + 8'd1; end
                8'd24: begin seq_acc <= seq_acc ^ cfg_r38; seq_pc <= seq_pc + 8'd1; end
                8'd25: begin seq_acc <= seq_acc & cfg_r37; seq_pc <= seq_pc + 8'd1; end
                8'd26: begin seq_acc <= seq_acc & cfg_r04; seq_pc <= seq_pc + 8'd1; end
                8'd27: begin seq_acc <= seq_acc + cfg_r17; seq_pc <= seq_pc + 8'd1; end
                8'd28: begin seq_acc <= seq_acc & cfg_r44; seq_pc <= seq_pc + 8'd1; end
                8'd29: begin seq_acc <= seq_acc + cfg_r03; seq_pc <= seq_pc + 8'd1; end
                8'd30: begin seq_acc <= seq_acc ^ cfg_r41; seq_pc <= seq_pc + 8'd1; end
                8'd31: begin seq_acc <= seq_acc | cfg_r43; seq_pc <= seq_pc + 8'd1; end
                8'd32: begin seq_acc <= seq_acc & cfg_r18; seq_pc <= seq_pc + 8'd1; end
                8'd33: begin seq_acc <= seq_acc & cfg_r42; seq_pc <= seq_pc + 8'd1; end
                8'd34: begin seq_acc <= seq_acc ^ cfg_r01; seq_pc <= seq_pc + 8'd1; end
                8'd35: begin seq_acc <= seq_acc & cfg_r22; seq_pc <= seq_pc + 8'd1; end
                8'd36: begin seq_acc <= seq_acc - cfg_r39; seq_pc <= seq_pc + 8'd1; end
                8'd37: begin seq_acc <= seq_acc + cfg_r31; seq_pc <= seq_pc + 8'd1; end
                8'd38: begin seq_acc <= seq_acc + cfg_r13; seq_pc <= seq_pc + 8'd1; end
                8'd39: begin seq_acc <= seq_acc ^ cfg_r08; seq_pc <= seq_pc + 8'd1; end
                8'd40: begin seq_acc <= seq_acc - cfg_r25; seq_pc <= seq_pc + 8'd1; end
                8'd41: begin seq_acc <= seq_acc & cfg_r31; seq_pc <= seq_pc + 8'd1; end
                8'd42: begin seq_acc <= seq_acc + cfg_r10; seq_pc <= seq_pc + 8'd1; end
                8'd43: begin seq_acc <= seq_acc & cfg_r25; seq_pc <= seq_pc + 8'd1; end
                8'd44: begin seq_acc <= seq_acc | cfg_r17; seq_pc <= seq_pc + 8'd1; end
                8'd45: begin seq_acc <= seq_acc - cfg_r27; seq_pc <= seq_pc + 8'd1; end
                8'd46: begin seq_acc <= seq_acc | cfg_r17; seq_pc <= seq_pc + 8'd1; end
                8'd47: begin seq_acc <= seq_acc & cfg_r22; seq_pc <= seq_pc + 8'd1; end
                8'd48: begin seq_acc <= seq_acc & cfg_r14; seq_pc <= seq_pc + 8'd1; end
                8'd49: begin seq_acc <= seq_acc - cfg_r05; seq_pc <= seq_pc + 8'd1; end
                8'd50: begin seq_acc <= seq_acc - cfg_r09; seq_pc <= seq_pc + 8'd1; end
                8'd51: begin seq_acc <= seq_acc - cfg_r42; seq_pc <= seq_pc + 8'd1; end
                8'd52: begin seq_acc <= seq_acc - cfg_r00; seq_pc <= seq_pc + 8'd1; end
                8'd53: begin seq_acc <= seq_acc & cfg_r37; seq_pc <= seq_pc + 8'd1; end
                8'd54: begin seq_acc <= seq_acc - cfg_r16; seq_pc <= seq_pc + 8'd1; end
                8'd55: begin seq_acc <= seq_acc ^ cfg_r00; seq_pc <= seq_pc + 8'd1; end
                8'd56: begin seq_acc <= seq_acc - cfg_r26; seq_pc <= seq_pc + 8'd1; end
                8'd57: begin seq_acc <= seq_acc | cfg_r23; seq_pc <= seq_pc + 8'd1; end
                8'd58: begin seq_acc <= seq_acc | cfg_r36; seq_pc <= seq_pc + 8'd1; end
                8'd59: begin seq_acc <= seq_acc ^ cfg_r08; seq_pc <= seq_pc + 8'd1; end
                8'd60: begin seq_acc <= seq_acc | cfg_r39; seq_pc <= seq_pc + 8'd1; end
                8'd61: begin seq_acc <= seq_acc + cfg_r29; seq_pc <= seq_pc + 8'd1; end
                8'd62: begin seq_acc <= seq_acc | cfg_r25; seq_pc <= seq_pc + 8'd1; end
                8'd63: begin seq_acc <= seq_acc & cfg_r25; seq_pc <= seq_pc + 8'd1; end
                8'd64: begin seq_acc <= seq_acc & cfg_r06; seq_pc <= seq_pc + 8'd1; end
                8'd65: begin seq_acc <= seq_acc & cfg_r40; seq_pc <= seq_pc + 8'd1; end
                8'd66: begin seq_acc <= seq_acc & cfg_r03; seq_pc <= seq_pc + 8'd1; end
                8'd67: begin seq_acc <= seq_acc - cfg_r04; seq_pc <= seq_pc + 8'd1; end
                8'd68: begin seq_acc <= seq_acc - cfg_r28; seq_pc <= seq_pc + 8'd1; end
                8'd69: begin seq_acc <= seq_acc - cfg_r07; seq_pc <= seq_pc + 8'd1; end
                8'd70: begin seq_acc <= seq_acc ^ cfg_r38; seq_pc <= seq_pc + 8'd1; end
                8'd71: begin seq_acc <= seq_acc + cfg_r06; seq_pc <= seq_pc + 8'd1; end
                8'd72: begin seq_acc <= seq_acc + cfg_r36; seq_pc <= seq_pc + 8'd1; end
                8'd73: begin seq_acc <= seq_acc - cfg_r34; seq_pc <= seq_pc + 8'd1; end
                8'd74: begin seq_acc <= seq_acc + cfg_r23; seq_pc <= seq_pc + 8'd1; end
                8'd75: begin seq_acc <= seq_acc | cfg_r01; seq_pc <= seq_pc + 8'd1; end
                8'd76: begin seq_acc <= seq_acc + cfg_r13; seq_pc <= seq_pc + 8'd1; end
                8'd77: begin seq_acc <= seq_acc | cfg_r24; seq_pc <= seq_pc + 8'd1; end
                8'd78: begin seq_acc <= seq_acc - cfg_r40; seq_pc <= seq_pc + 8'd1; end
                8'd79: begin seq_acc <= seq_acc ^ cfg_r22; seq_pc <= seq_pc + 8'd1; end
                8'd80: begin seq_acc <= seq_acc | cfg_r23; seq_pc <= seq_pc + 8'd1; end
                8'd81: begin seq_acc <= seq_acc & cfg_r07; seq_pc <= seq_pc + 8'd1; end
                8'd82: begin seq_acc <= seq_acc + cfg_r31; seq_pc <= seq_pc + 8'd1; end
                8'd83: begin seq_acc <= seq_acc & cfg_r30; seq_pc <= seq_pc + 8'd1; end
                8'd84: begin seq_acc <= seq_acc & cfg_r19; seq_pc <= seq_pc + 8'd1; end
                8'd85: begin seq_acc <= seq_acc + cfg_r09; seq_pc <= seq_pc + 8'd1; end
                8'd86: begin seq_acc <= seq_acc + cfg_r47; seq_pc <= seq_pc + 8'd1; end
                8'd87: begin seq_acc <= seq_acc ^ cfg_r47; seq_pc <= seq_pc + 8'd1; end
                8'd88: begin seq_acc <= seq_acc ^ cfg_r30; seq_pc <= seq_pc + 8'd1; end
                8'd89: begin seq_acc <= seq_acc - cfg_r33; seq_pc <= seq_pc + 8'd1; end
                8'd90: begin seq_acc <= seq_acc + cfg_r13; seq_pc <= seq_pc + 8'd1; end
                8'd91: begin seq_acc <= seq_acc | cfg_r23; seq_pc <= seq_pc + 8'd1; end
                8'd92: begin seq_acc <= seq_acc - cfg_r44; seq_pc <= seq_pc + 8'd1; end
                8'd93: begin seq_acc <= seq_acc | cfg_r01; seq_pc <= seq_pc + 8'd1; end
                8'd94: begin seq_acc <= seq_acc | cfg_r19; seq_pc <= seq_pc + 8'd1; end
                8'd95: begin seq_acc <= seq_acc + cfg_r44; seq_pc <= seq_pc + 8'd1; end
                8'd96: begin seq_acc <= seq_acc ^ cfg_r33; seq_pc <= seq_pc + 8'd1; end
                8'd97: begin seq_acc <= seq_acc ^ cfg_r10; seq_pc <= seq_pc + 8'd1; end
                8'd98: begin seq_acc <= seq_acc ^ cfg_r14; seq_pc <= seq_pc + 8'd1; end
                8'd99: begin seq_acc <= seq_acc | cfg_r34; seq_pc <= seq_pc + 8'd1; end
                8'd100: begin seq_acc <= seq_acc | cfg_r21; seq_pc <= seq_pc + 8'd1; end
                8'd101: begin seq_acc <= seq_acc - cfg_r39; seq_pc <= seq_pc + 8'd1; end
                8'd102: begin seq_acc <= seq_acc - cfg_r15; seq_pc <= seq_pc + 8'd1; end
                8'd103: begin seq_acc <= seq_acc & cfg_r47; seq_pc <= seq_pc + 8'd1; end
                8'd104: begin seq_acc <= seq_acc - cfg_r12; seq_pc <= seq_pc + 8'd1; end
                8'd105: begin seq_acc <= seq_acc | cfg_r31; seq_pc <= seq_pc + 8'd1; end
                8'd106: begin seq_acc <= seq_acc ^ cfg_r46; seq_pc <= seq_pc + 8'd1; end
                8'd107: begin seq_acc <= seq_acc + cfg_r01; seq_pc <= seq_pc + 8'd1; end
                8'd108: begin seq_acc <= seq_acc ^ cfg_r30; seq_pc <= seq_pc + 8'd1; end
                8'd109: begin seq_acc <= seq_acc ^ cfg_r12; seq_pc <= seq_pc + 8'd1; end
                8'd110: begin seq_acc <= seq_acc | cfg_r22; seq_pc <= seq_pc + 8'd1; end
                8'd111: begin seq_acc <= seq_acc & cfg_r46; seq_pc <= seq_pc + 8'd1; end
                8'd112: begin seq_acc <= seq_acc ^ cfg_r23; seq_pc <= seq_pc + 8'd1; end
                8'd113: begin seq_acc <= seq_acc + cfg_r14; seq_pc <= seq_pc + 8'd1; end
                8'd114: begin seq_acc <= seq_acc + cfg_r14; seq_pc <= seq_pc + 8'd1; end
                8'd115: begin seq_acc <= seq_acc & cfg_r12; seq_pc <= seq_pc + 8'd1; end
                8'd116: begin seq_acc <= seq_acc ^ cfg_r13; seq_pc <= seq_pc + 8'd1; end
                8'd117: begin seq_acc <= seq_acc & cfg_r39; seq_pc <= seq_pc + 8'd1; end
                8'd118: begin seq_acc <= seq_acc | cfg_r00; seq_pc <= seq_pc + 8'd1; end
                8'd119: begin seq_acc <= seq_acc & cfg_r41; seq_pc <= seq_pc + 8'd1; end
                8'd120: begin seq_acc <= seq_acc ^ cfg_r41; seq_pc <= seq_pc + 8'd1; end
                8'd121: begin seq_acc <= seq_acc + cfg_r42; seq_pc <= seq_pc + 8'd1; end
                8'd122: begin seq_acc <= seq_acc + cfg_r24; seq_pc <= seq_pc + 8'd1; end
                8'd123: begin seq_acc <= seq_acc - cfg_r30; seq_pc <= seq_pc + 8'd1; end
                8'd124: begin seq_acc <= seq_acc - cfg_r27; seq_pc <= seq_pc + 8'd1; end
                8'd125: begin seq_acc <= seq_acc ^ cfg_r05; seq_pc <= seq_pc + 8'd1; end
                8'd126: begin seq_acc <= seq_acc & cfg_r29; seq_pc <= seq_pc + 8'd1; end
                8'd127: begin seq_acc <= seq_acc & cfg_r47; seq_pc <= seq_pc + 8'd1; end
                8'd128: begin seq_acc <= seq_acc + cfg_r46; seq_pc <= seq_pc + 8'd1; end
                8'd129: begin seq_acc <= seq_acc - cfg_r10; seq_pc <= seq_pc + 8'd1; end
                8'd130: begin seq_acc <= seq_acc - cfg_r01; seq_pc <= seq_pc + 8'd1; end
                8'd131: begin seq_acc <= seq_acc - cfg_r37; seq_pc <= seq_pc + 8'd1; end
                8'd132: begin seq_acc <= seq_acc & cfg_r41; seq_pc <= seq_pc + 8'd1; end
                8'd133: begin seq_acc <= seq_acc - cfg_r39; seq_pc <= seq_pc + 8'd1; end
                8'd134: begin seq_acc <= seq_acc | cfg_r30; seq_pc <= seq_pc + 8'd1; end
                8'd135: begin seq_acc <= seq_acc ^ cfg_r09; seq_pc <= seq_pc + 8'd1; end
                8'd136: begin seq_acc <= seq_acc | cfg_r35; seq_pc <= seq_pc + 8'd1; end
                8'd137: begin seq_acc <= seq_acc - cfg_r01; seq_pc <= seq_pc + 8'd1; end
                8'd138: begin seq_acc <= seq_acc + cfg_r46; seq_pc <= seq_pc + 8'd1; end
                8'd139: begin seq_acc <= seq_acc + cfg_r33; seq_pc <= seq_pc + 8'd1; end
                8'd140: begin seq_acc <= seq_acc - cfg_r27; seq_pc <= seq_pc + 8'd1; end
                8'd141: begin seq_acc <= seq_acc - cfg_r13; seq_pc <= seq_pc + 8'd1; end
                8'd142: begin seq_acc <= seq_acc + cfg_r16; seq_pc <= seq_pc + 8'd1; end
                8'd143: begin seq_acc <= seq_acc - cfg_r18; seq_pc <= seq_pc + 8'd1; end
                8'd144: begin seq_acc <= seq_acc | cfg_r15; seq_pc <= seq_pc + 8'd1; end
                8'd145: begin seq_acc <= seq_acc | cfg_r20; seq_pc <= seq_pc + 8'd1; end
                8'd146: begin seq_acc <= seq_acc ^ cfg_r34; seq_pc <= seq_pc + 8'd1; end
                8'd147: begin seq_acc <= seq_acc & cfg_r08; seq_pc <= seq_pc + 8'd1; end
                8'd148: begin seq_acc <= seq_acc + cfg_r47; seq_pc <= seq_pc + 8'd1; end
                8'd149: begin seq_acc <= seq_acc ^ cfg_r29; seq_pc <= seq_pc + 8'd1; end
                8'd150: begin seq_acc <= seq_acc | cfg_r33; seq_pc <= seq_pc + 8'd1; end
                8'd151: begin seq_acc <= seq_acc & cfg_r32; seq_pc <= seq_pc + 8'd1; end
                8'd152: begin seq_acc <= seq_acc - cfg_r34; seq_pc <= seq_pc + 8'd1; end
                8'd153: begin seq_acc <= seq_acc - cfg_r33; seq_pc <= seq_pc + 8'd1; end
                8'd154: begin seq_acc <= seq_acc | cfg_r01; seq_pc <= seq_pc + 8'd1; end
                8'd155: begin seq_acc <= seq_acc & cfg_r11; seq_pc <= seq_pc + 8'd1; end
                8'd156: begin seq_acc <= seq_acc | cfg_r00; seq_pc <= seq_pc + 8'd1; end
                8'd157: begin seq_acc <= seq_acc - cfg_r11; seq_pc <= seq_pc + 8'd1; end
                8'd158: begin seq_acc <= seq_acc - cfg_r30; seq_pc <= seq_pc + 8'd1; end
                8'd159: begin seq_acc <= seq_acc | cfg_r46; seq_pc <= seq_pc + 8'd1; end
                default: seq_run <= 1'b0;
            endcase
        end else if (cfg_r43[0]) begin
            seq_run <= 1'b1;
        end
    end

    always_comb begin
        seq_tmp = seq_acc;
        if (seq_acc[31])
            seq_tmp = ~seq_acc + 32'd1;
        else
            seq_tmp = seq_acc;
    end

    // Interrupt aggregation
    wire [5:0] ch_done = {ch5_done, ch4_done, ch3_done, ch2_done, ch1_done, ch0_done};
    assign irq = |(ch_done & cfg_r44[5:0]) | (rx_bit == 4'd9);

    genvar gi;
    generate
        for (gi = 0; gi < 8; gi = gi + 1) begin : g_stat
            reg [15:0] stat_cnt;
            always @(posedge clk or negedge rst_n) begin
                if (!rst_n) stat_cnt <= 16'd0;
                else if (bus_sel && bus_addr[4:2] == gi) stat_cnt <= stat_cnt + 16'd1;
            end
        end
    endgenerate

`ifdef DMA_DEBUG
    always @(posedge clk) begin
        if (ch0_state != ch0_next)
            $display("ch0 %0d -> %0d", ch0_state, ch0_next);
    end
`endif

    // CRC-16 lookup of the received byte
    reg [15:0] crc_lut;
    always @(*) begin
        case (rx_shift)
            8'h00: crc_lut = 16'h3D9C;
            8'h01: crc_lut = 16'h1F9E;
            8'h02: crc_lut = 16'hA6E7;
            8'h03: crc_lut = 16'hF708;
            8'h04: crc_lut = 16'h3653;
            8'h05: crc_lut = 16'h1D17;
            8'h06: crc_lut = 16'h7F3A;
            8'h07: crc_lut = 16'h61F2;
            8'h08: crc_lut = 16'h8DC8;
            8'h09: crc_lut = 16'h159B;
            8'h0A: crc_lut = 16'h320B;
            8'h0B: crc_lut = 16'hE783;
            8'h0C: crc_lut = 16'h0E44;
            8'h0D: crc_lut = 16'h2071;
            8'h0E: crc_lut = 16'hE2F1;
            8'h0F: crc_lut = 16'hA6B6;
            8'h10: crc_lut = 16'h6618;
            8'h11: crc_lut = 16'h8DEB;
            8'h12: crc_lut = 16'hE799;
            8'h13: crc_lut = 16'hF4C1;
            8'h14: crc_lut = 16'h7ECC;
            8'h15: crc_lut = 16'h84E9;
            8'h16: crc_lut = 16'h67B9;
            8'h17: crc_lut = 16'hE522;
            8'h18: crc_lut = 16'h4636;
            8'h19: crc_lut = 16'hD551;
            8'h1A: crc_lut = 16'h3E45;
            8'h1B: crc_lut = 16'hC8E3;
            8'h1C: crc_lut = 16'hE25D;
            8'h1D: crc_lut = 16'hA1C8;
            8'h1E: crc_lut = 16'h2524;
            8'h1F: crc_lut = 16'h7B35;
            8'h20: crc_lut = 16'hDB4F;
            8'h21: crc_lut = 16'h2570;
            8'h22: crc_lut = 16'h6CE5;
            8'h23: crc_lut = 16'h9B05;
            8'h24: crc_lut = 16'h3EA4;
            8'h25: crc_lut = 16'h4F13;
            8'h26: crc_lut = 16'hBB7C;
            8'h27: crc_lut = 16'h4934;
            8'h28: crc_lut = 16'h8197;
            8'h29: crc_lut = 16'h4646;
            8'h2A: crc_lut = 16'hEF7B;
            8'h2B: crc_lut = 16'h706D;
            8'h2C: crc_lut = 16'h3031;
            8'h2D: crc_lut = 16'hCBE8;
            8'h2E: crc_lut = 16'hF97A;
            8'h2F: crc_lut = 16'h5359;
            8'h30: crc_lut = 16'h728A;
            8'h31: crc_lut = 16'h52AB;
            8'h32: crc_lut = 16'hDCF0;
            8'h33: crc_lut = 16'hCEC0;
            8'h34: crc_lut = 16'hADA0;
            8'h35: crc_lut = 16'hD7B1;
            8'h36: crc_lut = 16'h6438;
            8'h37: crc_lut = 16'hB696;
            8'h38: crc_lut = 16'hA315;
            8'h39: crc_lut = 16'h2F34;
            8'h3A: crc_lut = 16'hBB5E;
            8'h3B: crc_lut = 16'h09F9;
            8'h3C: crc_lut = 16'hAD0B;
            8'h3D: crc_lut = 16'hEAD6;
            8'h3E: crc_lut = 16'hE183;
            8'h3F: crc_lut = 16'h0942;
            8'h40: crc_lut = 16'hC4C8;
            8'h41: crc_lut = 16'hA9BA;
            8'h42: crc_lut = 16'h9745;
            8'h43: crc_lut = 16'h20EA;
            8'h44: crc_lut = 16'h39C7;
            8'h45: crc_lut = 16'h7505;
            8'h46: crc_lut = 16'h35A5;
            8'h47: crc_lut = 16'h2B0A;
            8'h48: crc_lut = 16'h87F8;
            8'h49: crc_lut = 16'h8B39;
            8'h4A: crc_lut = 16'h1444;
            8'h4B: crc_lut = 16'h5CF4;
            8'h4C: crc_lut = 16'h8A77;
            8'h4D: crc_lut = 16'h4255;
            8'h4E: crc_lut = 16'hD831;
            8'h4F: crc_lut = 16'h8468;
            8'h50: crc_lut = 16'hCFD8;
            8'h51: crc_lut = 16'h4C79;
            8'h52: crc_lut = 16'hFD3D;
            8'h53: crc_lut = 16'hA772;
            8'h54: crc_lut = 16'h2DCD;
            8'h55: crc_lut = 16'h8EE1;
            8'h56: crc_lut = 16'h1D74;
            8'h57: crc_lut = 16'h5DDF;
            8'h58: crc_lut = 16'hD9C3;
            8'h59: crc_lut = 16'h2513;
            8'h5A: crc_lut = 16'h89B0;
            8'h5B: crc_lut = 16'h089E;
            8'h5C: crc_lut = 16'h2D58;
            8'h5D: crc_lut = 16'h8567;
            8'h5E: crc_lut = 16'h2AE0;
            8'h5F: crc_lut = 16'h71DF;
            8'h60: crc_lut = 16'h221C;
            8'h61: crc_lut = 16'h8766;
            8'h62: crc_lut = 16'h3E4C;
            8'h63: crc_lut = 16'hE855;
            8'h64: crc_lut = 16'h05E9;
            8'h65: crc_lut = 16'hADA5;
            8'h66: crc_lut = 16'hD5E4;
            8'h67: crc_lut = 16'h8924;
            8'h68: crc_lut = 16'h4229;
            8'h69: crc_lut = 16'h161F;
            8'h6A: crc_lut = 16'h7A14;
            8'h6B: crc_lut = 16'h380A;
            8'h6C: crc_lut = 16'h52A9;
            8'h6D: crc_lut = 16'h8617;
            8'h6E: crc_lut = 16'h19CB;
            8'h6F: crc_lut = 16'h5CBF;
            8'h70: crc_lut = 16'h674E;
            8'h71: crc_lut = 16'h9FBD;
            8'h72: crc_lut = 16'h9C29;
            8'h73: crc_lut = 16'h6967;
            8'h74: crc_lut = 16'h9475;
            8'h75: crc_lut = 16'hE431;
            8'h76: crc_lut = 16'h5B15;
            8'h77: crc_lut = 16'h8A81;
            8'h78: crc_lut = 16'hB1AA;
            8'h79: crc_lut = 16'h094C;
            8'h7A: crc_lut = 16'h803A;
            8'h7B: crc_lut = 16'h12EB;
            8'h7C: crc_lut = 16'h07DB;
            8'h7D: crc_lut = 16'h0970;
            8'h7E: crc_lut = 16'h6100;
            8'h7F: crc_lut = 16'hF313;
            8'h80: crc_lut = 16'h7DC9;
            8'h81: crc_lut = 16'hE4E4;
            8'h82: crc_lut = 16'h366A;
            8'h83: crc_lut = 16'hDD46;
            8'h84: crc_lut = 16'hFD70;
            8'h85: crc_lut = 16'hC942;
            8'h86: crc_lut = 16'h9D95;
            8'h87: crc_lut = 16'h6E2C;
            8'h88: crc_lut = 16'h7589;
            8'h89: crc_lut = 16'hAF76;
            8'h8A: crc_lut = 16'h65B2;
            8'h8B: crc_lut = 16'h4789;
            8'h8C: crc_lut = 16'hCF34;
            8'h8D: crc_lut = 16'hB1F2;
            8'h8E: crc_lut = 16'h1BD8;
            8'h8F: crc_lut = 16'h4277;
            8'h90: crc_lut = 16'h074C;
            8'h91: crc_lut = 16'h2435;
            8'h92: crc_lut = 16'h82DD;
            8'h93: crc_lut = 16'hDC8A;
            8'h94: crc_lut = 16'h5395;
            8'h95: crc_lut = 16'h1C5D;
            8'h96: crc_lut = 16'h2B41;
            8'h97: crc_lut = 16'hC302;
            8'h98: crc_lut = 16'h9059;
            8'h99: crc_lut = 16'h7C03;
            8'h9A: crc_lut = 16'h960B;
            8'h9B: crc_lut = 16'h1729;
            8'h9C: crc_lut = 16'hEB3D;
            8'h9D: crc_lut = 16'h5EE6;
            8'h9E: crc_lut = 16'h50A8;
            8'h9F: crc_lut = 16'h89BF;
            8'hA0: crc_lut = 16'hE443;
            8'hA1: crc_lut = 16'h01DA;
            8'hA2: crc_lut = 16'h86C7;
            8'hA3: crc_lut = 16'hBA70;
            8'hA4: crc_lut = 16'hA869;
            8'hA5: crc_lut = 16'hA5A6;
            8'hA6: crc_lut = 16'h7D28;
            8'hA7: crc_lut = 16'h11A3;
            8'hA8: crc_lut = 16'h9E7D;
            8'hA9: crc_lut = 16'h6F8C;
            8'hAA: crc_lut = 16'hB692;
            8'hAB: crc_lut = 16'h5DAC;
            8'hAC: crc_lut = 16'h008C;
            8'hAD: crc_lut = 16'hABB0;
            8'hAE: crc_lut = 16'hC364;
            8'hAF: crc_lut = 16'h2AF3;
            8'hB0: crc_lut = 16'hF304;
            8'hB1: crc_lut = 16'h8ECF;
            8'hB2: crc_lut = 16'h66E6;
            8'hB3: crc_lut = 16'h7F11;
            8'hB4: crc_lut = 16'h0288;
            8'hB5: crc_lut = 16'h2E84;
            8'hB6: crc_lut = 16'h8741;
            8'hB7: crc_lut = 16'h2DF4;
            8'hB8: crc_lut = 16'h49A8;
            8'hB9: crc_lut = 16'hCC8C;
            8'hBA: crc_lut = 16'h1555;
            8'hBB: crc_lut = 16'hC9B7;
            8'hBC: crc_lut = 16'h0B84;
            8'hBD: crc_lut = 16'h996B;
            8'hBE: crc_lut = 16'h9BC5;
            8'hBF: crc_lut = 16'h7732;
            8'hC0: crc_lut = 16'h2B41;
            8'hC1: crc_lut = 16'h4F7D;
            8'hC2: crc_lut = 16'hC76E;
            8'hC3: crc_lut = 16'hA6FB;
            8'hC4: crc_lut = 16'hFD06;
            8'hC5: crc_lut = 16'h4C86;
            8'hC6: crc_lut = 16'h917F;
            8'hC7: crc_lut = 16'h4A1C;
            8'hC8: crc_lut = 16'h166B;
            8'hC9: crc_lut = 16'hDBC5;
            8'hCA: crc_lut = 16'h4753;
            8'hCB: crc_lut = 16'h083B;
            8'hCC: crc_lut = 16'h75BA;
            8'hCD: crc_lut = 16'h2B91;
            8'hCE: crc_lut = 16'h0FF4;
            8'hCF: crc_lut = 16'h156E;
            8'hD0: crc_lut = 16'h4424;
            8'hD1: crc_lut = 16'hB8AE;
            8'hD2: crc_lut = 16'h35B7;
            8'hD3: crc_lut = 16'hC0D4;
            8'hD4: crc_lut = 16'hE71C;
            8'hD5: crc_lut = 16'h19FF;
            8'hD6: crc_lut = 16'h09A5;
            8'hD7: crc_lut = 16'h7D36;
            8'hD8: crc_lut = 16'hFA84;
            8'hD9: crc_lut = 16'h870F;
            8'hDA: crc_lut = 16'h01B2;
            8'hDB: crc_lut = 16'hE9F5;
            8'hDC: crc_lut = 16'h23E5;
            8'hDD: crc_lut = 16'h2F13;
            8'hDE: crc_lut = 16'h21D1;
            8'hDF: crc_lut = 16'hF29D;
            8'hE0: crc_lut = 16'h811F;
            8'hE1: crc_lut = 16'h261E;
            8'hE2: crc_lut = 16'h87F7;
            8'hE3: crc_lut = 16'h7835;
            8'hE4: crc_lut = 16'h6912;
            8'hE5: crc_lut = 16'h7623;
            8'hE6: crc_lut = 16'hEBB1;
            8'hE7: crc_lut = 16'hFCE6;
            8'hE8: crc_lut = 16'hC3DE;
            8'hE9: crc_lut = 16'h274A;
            8'hEA: crc_lut = 16'hF540;
            8'hEB: crc_lut = 16'h931B;
            8'hEC: crc_lut = 16'h17EF;
            8'hED: crc_lut = 16'h6586;
            8'hEE: crc_lut = 16'h27AA;
            8'hEF: crc_lut = 16'h4B7B;
            8'hF0: crc_lut = 16'hA9DE;
            8'hF1: crc_lut = 16'h8204;
            8'hF2: crc_lut = 16'h9BDC;
            8'hF3: crc_lut = 16'h4452;
            8'hF4: crc_lut = 16'h0662;
            8'hF5: crc_lut = 16'hF6FF;
            8'hF6: crc_lut = 16'h1F0E;
            8'hF7: crc_lut = 16'hF8BA;
            8'hF8: crc_lut = 16'h899C;
            8'hF9: crc_lut = 16'h32F4;
            8'hFA: crc_lut = 16'h6F75;
            8'hFB: crc_lut = 16'hFAAE;
            8'hFC: crc_lut = 16'h94EB;
            8'hFD: crc_lut = 16'h9232;
            8'hFE: crc_lut = 16'hEDE8;
            8'hFF: crc_lut = 16'hEE8A;
            default: crc_lut = 16'h0000;
        endcase
    end

    // spare register 0: reserved for the next revision
    // spare register 1: reserved for the next revision
    // spare register 2: reserved for the next revision
    // spare register 3: reserved for the next revision
    // spare register 4: reserved for the next revision
    // spare register 5: reserved for the next revision
    // spare register 6: reserved for the next revision
    // spare register 7: reserved for the next revision
    // spare register 8: reserved for the next revision
    // spare register 9: reserved for the next revision
    // spare register 10: reserved for the next revision
    // spare register 11: reserved for the next revision
    // spare register 12: reserved for the next revision
    // spare register 13: reserved for the next revision
    // spare register 14: reserved for the next revision
    // spare register 15: reserved for the next revision
    // spare register 16: reserved for the next revision
    // spare register 17: reserved for the next revision
    // spare register 18: reserved for the next revision
    // spare register 19: reserved for the next revision
    // spare register 20: reserved for the next revision
    // spare register 21: reserved for the next revision
    // spare register 22: reserved for the next revision
    // spare register 23: reserved for the next revision
    // spare register 24: reserved for the next revision
    // spare register 25: reserved for the next revision
    // spare register 26: reserved for the next revision
    // spare register 27: reserved for the next revision
    // spare register 28: reserved for the next revision
    // spare register 29: reserved for the next revision
    // spare register 30: reserved for the next revision
    // spare register 31: reserved for the next revision
    // spare register 32: reserved for the next revision
    // spare register 33: reserved for the next revision
    // spare register 34: reserved for the next revision
    // spare register 35: reserved for the next revision
    // spare register 36: reserved for the next revision
    // spare register 37: reserved for the next revision
    // spare register 38: reserved for the next revision
    // spare register 39: reserved for the next revision
    // spare register 40: reserved for the next revision
    // spare register 41: reserved for the next revision
    // spare register 42: reserved for the next revision
    // spare register 43: reserved for the next revision
    // spare register 44: reserved for the next revision
    // spare register 45: reserved for the next revision
    // spare register 46: reserved for the next revision
    // spare register 47: reserved for the next revision
    // spare register 48: reserved for the next revision
    // spare register 49: reserved for the next revision
    // spare register 50: reserved for the next revision
    // spare register 51: reserved for the next revision
    // spare register 52: reserved for the next revision
    // spare register 53: reserved for the next revision
    // spare register 54: reserved for the next revision
    // spare register 55: reserved for the next revision
    // spare register 56: reserved for the next revision
    // spare register 57: reserved for the next revision
    // spare register 58: reserved for the next revision
    // spare register 59: reserved for the next revision
    // spare register 60: reserved for the next revision
    // spare register 61: reserved for the next revision
    // spare register 62: reserved for the next revision
    // spare register 63: reserved for the next revision
    // spare register 64: reserved for the next revision
    // spare register 65: reserved for the next revision
    // spare register 66: reserved for the next revision
    // spare register 67: reserved for the next revision
    // spare register 68: reserved for the next revision
    // spare register 69: reserved for the next revision
    // spare register 70: reserved for the next revision
    // spare register 71: reserved for the next revision
    // spare register 72: reserved for the next revision
    // spare register 73: reserved for the next revision
    // spare register 74: reserved for the next revision
    // spare register 75: reserved for the next revision
    // spare register 76: reserved for the next revision
    // spare register 77: reserved for the next revision
    // spare register 78: reserved for the next revision
    // spare register 79: reserved for the next revision
    // spare register 80: reserved for the next revision
    // spare register 81: reserved for the next revision
    // spare register 82: reserved for the next revision
    // spare register 83: reserved for the next revision
    // spare register 84: reserved for the next revision
    // spare register 85: reserved for the next revision
    // spare register 86: reserved for the next revision
    // spare register 87: reserved for the next revision
    // spare register 88: reserved for the next revision
    // spare register 89: reserved for the next revision
    // spare register 90: reserved for the next revision
    // spare register 91: reserved for the next revision
    // spare register 92: reserved for the next revision
    // spare register 93: reserved for the next revision
    // spare register 94: reserved for the next revision
    // spare register 95: reserved for the next revision
    // spare register 96: reserved for the next revision
    // spare register 97: reserved for the next revision
    // spare register 98: reserved for the next revision
    // spare register 99: reserved for the next revision
    // spare register 100: reserved for the next revision
    // spare register 101: reserved for the next revision
    // spare register 102: reserved for the next revision
    // spare register 103: reserved for the next revision
    // spare register 104: reserved for the next revision
    // spare register 105: reserved for the next revision
    // spare register 106: reserved for the next revision
    // spare register 107: reserved for the next revision
    // spare register 108: reserved for the next revision
    // spare register 109: reserved for the next revision
    // spare register 110: reserved for the next revision
    // spare register 111: reserved for the next revision
    // spare register 112: reserved for the next revision
    // spare register 113: reserved for the next revision
    // spare register 114: reserved for the next revision
    // spare register 115: reserved for the next revision
    // spare register 116: reserved for the next revision
    // spare register 117: reserved for the next revision
    // spare register 118: reserved for the next revision
    // spare register 119: reserved for the next revision
    // spare register 120: reserved for the next revision
    // spare register 121: reserved for the next revision
    // spare register 122: reserved for the next revision
    // spare register 123: reserved for the next revision
    // spare register 124: reserved for the next revision
    // spare register 125: reserved for the next revision
    // spare register 126: reserved for the next revision
    // spare register 127: reserved for the next revision
    // spare register 128: reserved for the next revision
    // spare register 129: reserved for the next revision
    // spare register 130: reserved for the next revision
    // spare register 131: reserved for the next revision
    // spare register 132: reserved for the next revision
    // spare register 133: reserved for the next revision
    // spare register 134: reserved for the next revision
    // spare register 135: reserved for the next revision
    // spare register 136: reserved for the next revision
    // spare register 137: reserved for the next revision
    // spare register 138: reserved for the next revision
    // spare register 139: reserved for the next revision
    // spare register 140: reserved for the next revision
    // spare register 141: reserved for the next revision
    // spare register 142: reserved for the next revision
    // spare register 143: reserved for the next revision
    // spare register 144: reserved for the next revision
    // spare register 145: reserved for the next revision
    // spare register 146: reserved for the next revision
    // spare register 147: reserved for the next revision
    // spare register 148: reserved for the next revision
    // spare register 149: reserved for the next revision
    // spare register 150: reserved for the next revision
    // spare register 151: reserved for the next revision
    // spare register 152: reserved for the next revision
    // spare register 153: reserved for the next revision
    // spare register 154: reserved for the next revision
    // spare register 155: reserved for the next revision
    // spare register 156: reserved for the next revision
    // spare register 157: reserved for the next revision
    // spare register 158: reserved for the next revision
    // spare register 159: reserved for the next revision
    // spare register 160: reserved for the next revision
    // spare register 161: reserved for the next revision
    // spare register 162: reserved for the next revision
    // spare register 163: reserved for the next revision
    // spare register 164: reserved for the next revision
    // spare register 165: reserved for the next revision
    // spare register 166: reserved for the next revision
    // spare register 167: reserved for the next revision
    // spare register 168: reserved for the next revision
    // spare register 169: reserved for the next revision
    // spare register 170: reserved for the next revision
    // spare register 171: reserved for the next revision
    // spare register 172: reserved for the next revision
    // spare register 173: reserved for the next revision
    // spare register 174: reserved for the next revision
    // spare register 175: reserved for the next revision
    // spare register 176: reserved for the next revision
    // spare register 177: reserved for the next revision
    // spare register 178: reserved for the next revision
    // spare register 179: reserved for the next revision
    // spare register 180: reserved for the next revision
    // spare register 181: reserved for the next revision
    // spare register 182: reserved for the next revision
    // spare register 183: reserved for the next revision
    // spare register 184: reserved for the next revision
    // spare register 185: reserved for the next revision
    // spare register 186: reserved for the next revision
    // spare register 187: reserved for the next revision
    // spare register 188: reserved for the next revision
    // spare register 189: reserved for the next revision
    // spare register 190: reserved for the next revision
    // spare register 191: reserved for the next revision
    // spare register 192: reserved for the next revision
    // spare register 193: reserved for the next revision
    // spare register 194: reserved for the next revision
    // spare register 195: reserved for the next revision
    // spare register 196: reserved for the next revision
    // spare register 197: reserved for the next revision
    // spare register 198: reserved for the next revision
    // spare register 199: reserved for the next revision
    // spare register 200: reserved for the next revision
    // spare register 201: reserved for the next revision
    // spare register 202: reserved for the next revision
    // spare register 203: reserved for the next revision
    // spare register 204: reserved for the next revision
    // spare register 205: reserved for the next revision
    // spare register 206: reserved for the next revision
    // spare register 207: reserved for the next revision
    // spare register 208: reserved for the next revision
    // spare register 209: reserved for the next revision
    // spare register 210: reserved for the next revision
    // spare register 211: reserved for the next revision
    // spare register 212: reserved for the next revision
    // spare register 213: reserved for the next revision
    // spare register 214: reserved for the next revision
    // spare register 215: reserved for the next revision
    // spare register 216: reserved for the next revision
    // spare register 217: reserved for the next revision
    // spare register 218: reserved for the next revision
    // spare register 219: reserved for the next revision
    // spare register 220: reserved for the next revision
    // spare register 221: reserved for the next revision
    // spare register 222: reserved for the next revision
    // spare register 223: reserved for the next revision
    // spare register 224: reserved for the next revision
    // spare register 225: reserved for the next revision
    // spare register 226: reserved for the next revision
    // spare register 227: reserved for the next revision
    // spare register 228: reserved for the next revision
    // spare register 229: reserved for the next revision
    // spare register 230: reserved for the next revision
    // spare register 231: reserved for the next revision
    // spare register 232: reserved for the next revision
    // spare register 233: reserved for the next revision
    // spare register 234: reserved for the next revision
    // spare register 235: reserved for the next revision
    // spare register 236: reserved for the next revision
    // spare register 237: reserved for the next revision
    // spare register 238: reserved for the next revision
    // spare register 239: reserved for the next revision
    // spare register 240: reserved for the next revision
    // spare register 241: reserved for the next revision
    // spare register 242: reserved for the next revision
    // spare register 243: reserved for the next revision
    // spare register 244: reserved for the next revision
    // spare register 245: reserved for the next revision
    // spare register 246: reserved for the next revision
    // spare register 247: reserved for the next revision
    // spare register 248: reserved for the next revision
    // spare register 249: reserved for the next revision
    // spare register 250: reserved for the next revision
    // spare register 251: reserved for the next revision
    // spare register 252: reserved for the next revision
    // spare register 253: reserved for the next revision
    // spare register 254: reserved for the next revision
    // spare register 255: reserved for the next revision
    // spare register 256: reserved for the next revision
    // spare register 257: reserved for the next revision
    // spare register 258: reserved for the next revision
    // spare register 259: reserved for the next revision
    // spare register 260: reserved for the next revision
    // spare register 261: reserved for the next revision
    // spare register 262: reserved for the next revision
    // spare register 263: reserved for the next revision
    // spare register 264: reserved for the next revision
    // spare register 265: reserved for the next revision
    // spare register 266: reserved for the next revision
    // spare register 267: reserved for the next revision
    // spare register 268: reserved for the next revision
    // spare register 269: reserved for the next revision
    // spare register 270: reserved for the next revision
    // spare register 271: reserved for the next revision
    // spare register 272: reserved for the next revision
    // spare register 273: reserved for the next revision
    // spare register 274: reserved for the next revision
    // spare register 275: reserved for the next revision
    // spare register 276: reserved for the next revision
    // spare register 277: reserved for the next revision
    // spare register 278: reserved for the next revision
    // spare register 279: reserved for the next revision
    // spare register 280: reserved for the next revision
    // spare register 281: reserved for the next revision
    // spare register 282: reserved for the next revision
    // spare register 283: reserved for the next revision
    // spare register 284: reserved for the next revision
    // spare register 285: reserved for the next revision
    // spare register 286: reserved for the next revision
    // spare register 287: reserved for the next revision
    // spare register 288: reserved for the next revision
    // spare register 289: reserved for the next revision
    // spare register 290: reserved for the next revision
    // spare register 291: reserved for the next revision
    // spare register 292: reserved for the next revision
    // spare register 293: reserved for the next revision
    // spare register 294: reserved for the next revision
    // spare register 295: reserved for the next revision
    // spare register 296: reserved for the next revision
    // spare register 297: reserved for the next revision
    // spare register 298: reserved for the next revision
    // spare register 299: reserved for the next revision
    // spare register 300: reserved for the next revision
    // spare register 301: reserved for the next revision
    // spare register 302: reserved for the next revision
    // spare register 303: reserved for the next revision
    // spare register 304: reserved for the next revision
    // spare register 305: reserved for the next revision
    // spare register 306: reserved for the next revision
    // spare register 307: reserved for the next revision
    // spare register 308: reserved for the next revision
    // spare register 309: reserved for the next revision
    // spare register 310: reserved for the next revision
    // spare register 311: reserved for the next revision
    // spare register 312: reserved for the next revision
    // spare register 313: reserved for the next revision
    // spare register 314: reserved for the next revision
    // spare register 315: reserved for the next revision
    // spare register 316: reserved for the next revision
    // spare register 317: reserved for the next revision
    // spare register 318: reserved for the next revision
    // spare register 319: reserved for the next revision
    // spare register 320: reserved for the next revision
    // spare register 321: reserved for the next revision
    // spare register 322: reserved for the next revision
    // spare register 323: reserved for the next revision
    // spare register 324: reserved for the next revision
    // spare register 325: reserved for the next revision
    // spare register 326: reserved for the next revision
    // spare register 327: reserved for the next revision
    // spare register 328: reserved for the next revision
    // spare register 329: reserved for the next revision
    // spare register 330: reserved for the next revision
    // spare register 331: reserved for the next revision
    // spare register 332: reserved for the next revision
    // spare register 333: reserved for the next revision
    // spare register 334: reserved for the next revision
    // spare register 335: reserved for the next revision
    // spare register 336: reserved for the next revision
    // spare register 337: reserved for the next revision
    // spare register 338: reserved for the next revision
    // spare register 339: reserved for the next revision
    // spare register 340: reserved for the next revision
    // spare register 341: reserved for the next revision
    // spare register 342: reserved for the next revision
    // spare register 343: reserved for the next revision
    // spare register 344: reserved for the next revision
    // spare register 345: reserved for the next revision
    // spare register 346: reserved for the next revision
    // spare register 347: reserved for the next revision
    // spare register 348: reserved for the next revision
    // spare register 349: reserved for the next revision
    // spare register 350: reserved for the next revision
    // spare register 351: reserved for the next revision
    // spare register 352: reserved for the next revision
    // spare register 353: reserved for the next revision
    // spare register 354: reserved for the next revision
    // spare register 355: reserved for the next revision
    // spare register 356: reserved for the next revision
    // spare register 357: reserved for the next revision
    // spare register 358: reserved for the next revision
    // spare register 359: reserved for the next revision
    // spare register 360: reserved for the next revision
    // spare register 361: reserved for the next revision
    // spare register 362: reserved for the next revision
    // spare register 363: reserved for the next revision
    // spare register 364: reserved for the next revision
    // spare register 365: reserved for the next revision
    // spare register 366: reserved for the next revision
    // spare register 367: reserved for the next revision
    // spare register 368: reserved for the next revision
    // spare register 369: reserved for the next revision
    // spare register 370: reserved for the next revision
    // spare register 371: reserved for the next revision
    // spare register 372: reserved for the next revision
    // spare register 373: reserved for the next revision
    // spare register 374: reserved for the next revision
    // spare register 375: reserved for the next revision
    // spare register 376: reserved for the next revision
    // spare register 377: reserved for the next revision
    // spare register 378: reserved for the next revision
    // spare register 379: reserved for the next revision
    // spare register 380: reserved for the next revision
    // spare register 381: reserved for the next revision
    // spare register 382: reserved for the next revision
    // spare register 383: reserved for the next revision
    // spare register 384: reserved for the next revision
    // spare register 385: reserved for the next revision
    // spare register 386: reserved for the next revision
    // spare register 387: reserved for the next revision
    // spare register 388: reserved for the next revision
    // spare register 389: reserved for the next revision
    // spare register 390: reserved for the next revision
    // spare register 391: reserved for the next revision
    // spare register 392: reserved for the next revision
    // spare register 393: reserved for the next revision
    // spare register 394: reserved for the next revision
    // spare register 395: reserved for the next revision
    // spare register 396: reserved for the next revision
    // spare register 397: reserved for the next revision
    // spare register 398: reserved for the next revision
    // spare register 399: reserved for the next revision
    // spare register 400: reserved for the next revision
    // spare register 401: reserved for the next revision
    // spare register 402: reserved for the next revision
    // spare register 403: reserved for the next revision
    // spare register 404: reserved for the next revision
    // spare register 405: reserved for the next revision
    // spare register 406: reserved for the next revision
    // spare register 407: reserved for the next revision
    // spare register 408: reserved for the next revision
    // spare register 409: reserved for the next revision
    // spare register 410: reserved for the next revision
    // spare register 411: reserved for the next revision
    // spare register 412: reserved for the next revision
    // spare register 413: reserved for the next revision
    // spare register 414: reserved for the next revision
    // spare register 415: reserved for the next revision
    // spare register 416: reserved for the next revision
    // spare register 417: reserved for the next revision
    // spare register 418: reserved for the next revision
    // spare register 419: reserved for the next revision
    // spare register 420: reserved for the next revision
    // spare register 421: reserved for the next revision
    // spare register 422: reserved for the next revision
    // spare register 423: reserved for the next revision
    // spare register 424: reserved for the next revision
    // spare register 425: reserved for the next revision
    // spare register 426: reserved for the next revision
    // spare register 427: reserved for the next revision
    // spare register 428: reserved for the next revision
    // spare register 429: reserved for the next revision
    // spare register 430: reserved for the next revision
    // spare register 431: reserved for the next revision
    // spare register 432: reserved for the next revision
    // spare register 433: reserved for the next revision
    // spare register 434: reserved for the next revision
    // spare register 435: reserved for the next revision
    // spare register 436: reserved for the next revision
    // spare register 437: reserved for the next revision
    // spare register 438: reserved for the next revision
    // spare register 439: reserved for the next revision
    // spare register 440: reserved for the next revision
    // spare register 441: reserved for the next revision
    // spare register 442: reserved for the next revision
    // spare register 443: reserved for the next revision
    // spare register 444: reserved for the next revision
    // spare register 445: reserved for the next revision
    // spare register 446: reserved for the next revision
    // spare register 447: reserved for the next revision
    // spare register 448: reserved for the next revision
    // spare register 449: reserved for the next revision
    // spare register 450: reserved for the next revision
    // spare register 451: reserved for the next revision
    // spare register 452: reserved for the next revision
    // spare register 453: reserved for the next revision
    // spare register 454: reserved for the next revision
    // spare register 455: reserved for the next revision
    // spare register 456: reserved for the next revision
    // spare register 457: reserved for the next revision
    // spare register 458: reserved for the next revision
    // spare register 459: reserved for the next revision
    // spare register 460: reserved for the next revision
    // spare register 461: reserved for the next revision
    // spare register 462: reserved for the next revision
    // spare register 463: reserved for the next revision
    // spare register 464: reserved for the next revision
    // spare register 465: reserved for the next revision
    // spare register 466: reserved for the next revision
    // spare register 467: reserved for the next revision
    // spare register 468: reserved for the next revision
    // spare register 469: reserved for the next revision
    // spare register 470: reserved for the next revision
    // spare register 471: reserved for the next revision
    // spare register 472: reserved for the next revision
    // spare register 473: reserved for the next revision
    // spare register 474: reserved for the next revision
    // spare register 475: reserved for the next revision
    // spare register 476: reserved for the next revision
    // spare register 477: reserved for the next revision
    // spare register 478: reserved for the next revision
    // spare register 479: reserved for the next revision
    // spare register 480: reserved for the next revision
    // spare register 481: reserved for the next revision
    // spare register 482: reserved for the next revision
    // spare register 483: reserved for the next revision
    // spare register 484: reserved for the next revision
    // spare register 485: reserved for the next revision
    // spare register 486: reserved for the next revision
    // spare register 487: reserved for the next revision
    // spare register 488: reserved for the next revision
    // spare register 489: reserved for the next revision
    // spare register 490: reserved for the next revision
    // spare register 491: reserved for the next revision
    // spare register 492: reserved for the next revision
    // spare register 493: reserved for the next revision
    // spare register 494: reserved for the next revision
    // spare register 495: reserved for the next revision
    // spare register 496: reserved for the next revision
    // spare register 497: reserved for the next revision
    // spare register 498: reserved for the next revision
    // spare register 499: reserved for the next revision
    // spare register 500: reserved for the next revision
    // spare register 501: reserved for the next revision
    // spare register 502: reserved for the next revision
    // spare register 503: reserved for the next revision
    // spare register 504: reserved for the next revision
    // spare register 505: reserved for the next revision
    // spare register 506: reserved for the next revision
    // spare register 507: reserved for the next revision
    // spare register 508: reserved for the next revision
    // spare register 509: reserved for the next revision
    // spare register 510: reserved for the next revision
    // spare register 511: reserved for the next revision
    // spare register 512: reserved for the next revision
    // spare register 513: reserved for the next revision
    // spare register 514: reserved for the next revision
    // spare register 515: reserved for the next revision
    // spare register 516: reserved for the next revision
    // spare register 517: reserved for the next revision
    // spare register 518: reserved for the next revision
    // spare register 519: reserved for the next revision
    // spare register 520: reserved for the next revision
    // spare register 521: reserved for the next revision
    // spare register 522: reserved for the next revision
    // spare register 523: reserved for the next revision
    // spare register 524: reserved for the next revision
    // spare register 525: reserved for the next revision
    // spare register 526: reserved for the next revision
    // spare register 527: reserved for the next revision
    // spare register 528: reserved for the next revision
    // spare register 529: reserved for the next revision
    // spare register 530: reserved for the next revision
    // spare register 531: reserved for the next revision
    // spare register 532: reserved for the next revision
    // spare register 533: reserved for the next revision
    // spare register 534: reserved for the next revision
    // spare register 535: reserved for the next revision
    // spare register 536: reserved for the next revision
    // spare register 537: reserved for the next revision
    // spare register 538: reserved for the next revision
    // spare register 539: reserved for the next revision
    // spare register 540: reserved for the next revision
    // spare register 541: reserved for the next revision
    // spare register 542: reserved for the next revision
    // spare register 543: reserved for the next revision
    // spare register 544: reserved for the next revision
    // spare register 545: reserved for the next revision
    // spare register 546: reserved for the next revision
    // spare register 547: reserved for the next revision
    // spare register 548: reserved for the next revision
    // spare register 549: reserved for the next revision
    // spare register 550: reserved for the next revision
    // spare register 551: reserved for the next revision
    // spare register 552: reserved for the next revision
    // spare register 553: reserved for the next revision
    // spare register 554: reserved for the next revision
    // spare register 555: reserved for the next revision
    // spare register 556: reserved for the next revision
    // spare register 557: reserved for the next revision
    // spare register 558: reserved for the next revision
    // spare register 559: reserved for the next revision
    // spare register 560: reserved for the next revision
    // spare register 561: reserved for the next revision
    // spare register 562: reserved for the next revision
    // spare register 563: reserved for the next revision
    // spare register 564: reserved for the next revision
    // spare register 565: reserved for the next revision
    // spare register 566: reserved for the next revision
    // spare register 567: reserved for the next revision
    // spare register 568: reserved for the next revision
    // spare register 569: reserved for the next revision
    // spare register 570: reserved for the next revision
    // spare register 571: reserved for the next revision
    // spare register 572: reserved for the next revision
    // spare register 573: reserved for the next revision
    // spare register 574: reserved for the next revision
    // spare register 575: reserved for the next revision
    // spare register 576: reserved for the next revision
    // spare register 577: reserved for the next revision
    // spare register 578: reserved for the next revision
    // spare register 579: reserved for the next revision
    // spare register 580: reserved for the next revision
    // spare register 581: reserved for the next revision
    // spare register 582: reserved for the next revision
    // spare register 583: reserved for the next revision
    // spare register 584: reserved for the next revision
    // spare register 585: reserved for the next revision
    // spare register 586: reserved for the next revision
    // spare register 587: reserved for the next revision
    // spare register 588: reserved for the next revision
    // spare register 589: reserved for the next revision
    // spare register 590: reserved for the next revision
    // spare register 591: reserved for the next revision
    // spare register 592: reserved for the next revision
    // spare register 593: reserved for the next revision
    // spare register 594: reserved for the next revision
    // spare register 595: reserved for the next revision
    // spare register 596: reserved for the next revision
    // spare register 597: reserved for the next revision
    // spare register 598: reserved for the next revision
    // spare register 599: reserved for the next revision
    // spare register 600: reserved for the next revision
    // spare register 601: reserved for the next revision
    // spare register 602: reserved for the next revision
    // spare register 603: reserved for the next revision
    // spare register 604: reserved for the next revision
    // spare register 605: reserved for the next revision
    // spare register 606: reserved for the next revision
    // spare register 607: reserved for the next revision
    // spare register 608: reserved for the next revision
    // spare register 609: reserved for the next revision
    // spare register 610: reserved for the next revision
    // spare register 611: reserved for the next revision
    // spare register 612: reserved for the next revision
    // spare register 613: reserved for the next revision
    // spare register 614: reserved for the next revision
    // spare register 615: reserved for the next revision
    // spare register 616: reserved for the next revision
    // spare register 617: reserved for the next revision
    // spare register 618: reserved for the next revision
    // spare register 619: reserved for the next revision
    // spare register 620: reserved for the next revision
    // spare register 621: reserved for the next revision
    // spare register 622: reserved for the next revision
    // spare register 623: reserved for the next revision
    // spare register 624: reserved for the next revision
    // spare register 625: reserved for the next revision
    // spare register 626: reserved for the next revision
    // spare register 627: reserved for the next revision
    // spare register 628: reserved for the next revision
    // spare register 629: reserved for the next revision
    // spare register 630: reserved for the next revision
    // spare register 631: reserved for the next revision
    // spare register 632: reserved for the next revision
    // spare register 633: reserved for the next revision
    // spare register 634: reserved for the next revision
    // spare register 635: reserved for the next revision
    // spare register 636: reserved for the next revision
    // spare register 637: reserved for the next revision
    // spare register 638: reserved for the next revision
    // spare register 639: reserved for the next revision
    // spare register 640: reserved for the next revision
    // spare register 641: reserved for the next revision
    // spare register 642: reserved for the next revision
    // spare register 643: reserved for the next revision
    // spare register 644: reserved for the next revision
    // spare register 645: reserved for the next revision
    // spare register 646: reserved for the next revision
    // spare register 647: reserved for the next revision
    // spare register 648: reserved for the next revision
    // spare register 649: reserved for the next revision
    // spare register 650: reserved for the next revision
    // spare register 651: reserved for the next revision
    // spare register 652: reserved for the next revision
    // spare register 653: reserved for the next revision
    // spare register 654: reserved for the next revision
    // spare register 655: reserved for the next revision
    // spare register 656: reserved for the next revision
    // spare register 657: reserved for the next revision
    // spare register 658: reserved for the next revision
    // spare register 659: reserved for the next revision
    // spare register 660: reserved for the next revision
    // spare register 661: reserved for the next revision
    // spare register 662: reserved for the next revision
    // spare register 663: reserved for the next revision
    // spare register 664: reserved for the next revision
    // spare register 665: reserved for the next revision
    // spare register 666: reserved for the next revision
    // spare register 667: reserved for the next revision
    // spare register 668: reserved for the next revision
    // spare register 669: reserved for the next revision
    // spare register 670: reserved for the next revision
    // spare register 671: reserved for the next revision
    // spare register 672: reserved for the next revision
    // spare register 673: reserved for the next revision
    // spare register 674: reserved for the next revision
    // spare register 675: reserved for the next revision
    // spare register 676: reserved for the next revision
    // spare register 677: reserved for the next revision
    // spare register 678: reserved for the next revision
    // spare register 679: reserved for the next revision
    // spare register 680: reserved for the next revision
    // spare register 681: reserved for the next revision
    // spare register 682: reserved for the next revision
    // spare register 683: reserved for the next revision
    // spare register 684: reserved for the next revision
    // spare register 685: reserved for the next revision
    // spare register 686: reserved for the next revision
    // spare register 687: reserved for the next revision
    // spare register 688: reserved for the next revision
    // spare register 689: reserved for the next revision
    // spare register 690: reserved for the next revision
    // spare register 691: reserved for the next revision
    // spare register 692: reserved for the next revision
    // spare register 693: reserved for the next revision
    // spare register 694: reserved for the next revision
    // spare register 695: reserved for the next revision
    // spare register 696: reserved for the next revision
    // spare register 697: reserved for the next revision
    // spare register 698: reserved for the next revision
    // spare register 699: reserved for the next revision
    // spare register 700: reserved for the next revision
    // spare register 701: reserved for the next revision
    // spare register 702: reserved for the next revision
    // spare register 703: reserved for the next revision
    // spare register 704: reserved for the next revision
    // spare register 705: reserved for the next revision
    // spare register 706: reserved for the next revision
    // spare register 707: reserved for the next revision
    // spare register 708: reserved for the next revision
    // spare register 709: reserved for the next revision
    // spare register 710: reserved for the next revision
    // spare register 711: reserved for the next revision
    // spare register 712: reserved for the next revision
    // spare register 713: reserved for the next revision
    // spare register 714: reserved for the next revision
    // spare register 715: reserved for the next revision
    // spare register 716: reserved for the next revision
    // spare register 717: reserved for the next revision
    // spare register 718: reserved for the next revision
    // spare register 719: reserved for the next revision
    // spare register 720: reserved for the next revision
    // spare register 721: reserved for the next revision
    // spare register 722: reserved for the next revision
    // spare register 723: reserved for the next revision
    // spare register 724: reserved for the next revision
    // spare register 725: reserved for the next revision
    // spare register 726: reserved for the next revision
    // spare register 727: reserved for the next revision
    // spare register 728: reserved for the next revision
    // spare register 729: reserved for the next revision
    // spare register 730: reserved for the next revision
    // spare register 731: reserved for the next revision
    // spare register 732: reserved for the next revision
    // spare register 733: reserved for the next revision
    // spare register 734: reserved for the next revision
    // spare register 735: reserved for the next revision
    // spare register 736: reserved for the next revision
    // spare register 737: reserved for the next revision
    // spare register 738: reserved for the next revision
    // spare register 739: reserved for the next revision
    // spare register 740: reserved for the next revision
    // spare register 741: reserved for the next revision
    // spare register 742: reserved for the next revision
    // spare register 743: reserved for the next revision
    // spare register 744: reserved for the next revision
    // spare register 745: reserved for the next revision
    // spare register 746: reserved for the next revision
    // spare register 747: reserved for the next revision
    // spare register 748: reserved for the next revision
    // spare register 749: reserved for the next revision
    // spare register 750: reserved for the next revision
    // spare register 751: reserved for the next revision
    // spare register 752: reserved for the next revision
    // spare register 753: reserved for the next revision
    // spare register 754: reserved for the next revision
    // spare register 755: reserved for the next revision
    // spare register 756: reserved for the next revision
    // spare register 757: reserved for the next revision
    // spare register 758: reserved for the next revision
    // spare register 759: reserved for the next revision
    // spare register 760: reserved for the next revision
    // spare register 761: reserved for the next revision
    // spare register 762: reserved for the next revision
    // spare register 763: reserved for the next revision
    // spare register 764: reserved for the next revision
    // spare register 765: reserved for the next revision
    // spare register 766: reserved for the next revision
    // spare register 767: reserved for the next revision
    // spare register 768: reserved for the next revision
    // spare register 769: reserved for the next revision
    // spare register 770: reserved for the next revision
    // spare register 771: reserved for the next revision
    // spare register 772: reserved for the next revision
    // spare register 773: reserved for the next revision
    // spare register 774: reserved for the next revision
    // spare register 775: reserved for the next revision
    // spare register 776: reserved for the next revision
    // spare register 777: reserved for the next revision
    // spare register 778: reserved for the next revision
    // spare register 779: reserved for the next revision
    // spare register 780: reserved for the next revision
    // spare register 781: reserved for the next revision
    // spare register 782: reserved for the next revision
    // spare register 783: reserved for the next revision
    // spare register 784: reserved for the next revision
    // spare register 785: reserved for the next revision
    // spare register 786: reserved for the next revision
    // spare register 787: reserved for the next revision
    // spare register 788: reserved for the next revision
    // spare register 789: reserved for the next revision
    // spare register 790: reserved for the next revision
    // spare register 791: reserved for the next revision
    // spare register 792: reserved for the next revision
    // spare register 793: reserved for the next revision
    // spare register 794: reserved for the next revision
    // spare register 795: reserved for the next revision
    // spare register 796: reserved for the next revision
    // spare register 797: reserved for the next revision
    // spare register 798: reserved for the next revision
    // spare register 799: reserved for the next revision
    // spare register 800: reserved for the next revision
    // spare register 801: reserved for the next revision
    // spare register 802: reserved for the next revision
    // spare register 803: reserved for the next revision
    // spare register 804: reserved for the next revision
    // spare register 805: reserved for the next revision
    // spare register 806: reserved for the next revision
    // spare register 807: reserved for the next revision
    // spare register 808: reserved for the next revision
    // spare register 809: reserved for the next revision
    // spare register 810: reserved for the next revision
    // spare register 811: reserved for the next revision
    // spare register 812: reserved for the next revision
    // spare register 813: reserved for the next revision
    // spare register 814: reserved for the next revision
    // spare register 815: reserved for the next revision
    // spare register 816: reserved for the next revision
    // spare register 817: reserved for the next revision
    // spare register 818: reserved for the next revision
    // spare register 819: reserved for the next revision
    // spare register 820: reserved for the next revision
    // spare register 821: reserved for the next revision
    // spare register 822: reserved for the next revision
    // spare register 823: reserved for the next revision
    // spare register 824: reserved for the next revision
    // spare register 825: reserved for the next revision
    // spare register 826: reserved for the next revision
    // spare register 827: reserved for the next revision
    // spare register 828: reserved for the next revision
    // spare register 829: reserved for the next revision
    // spare register 830: reserved for the next revision
    // spare register 831: reserved for the next revision
    // spare register 832: reserved for the next revision
    // spare register 833: reserved for the next revision
    // spare register 834: reserved for the next revision
    // spare register 835: reserved for the next revision
    // spare register 836: reserved for the next revision
    // spare register 837: reserved for the next revision
    // spare register 838: reserved for the next revision
    // spare register 839: reserved for the next revision
    // spare register 840: reserved for the next revision
    // spare register 841: reserved for the next revision
    // spare register 842: reserved for the next revision
    // spare register 843: reserved for the next revision
    // spare register 844: reserved for the next revision
    // spare register 845: reserved for the next revision
    // spare register 846: reserved for the next revision
    // spare register 847: reserved for the next revision
    // spare register 848: reserved for the next revision
    // spare register 849: reserved for the next revision
    // spare register 850: reserved for the next revision
    // spare register 851: reserved for the next revision
    // spare register 852: reserved for the next revision
    // spare register 853: reserved for the next revision
    // spare register 854: reserved for the next revision
    // spare register 855: reserved for the next revision
    // spare register 856: reserved for the next revision
    // spare register 857: reserved for the next revision
    // spare register 858: reserved for the next revision
    // spare register 859: reserved for the next revision
    // spare register 860: reserved for the next revision
    // spare register 861: reserved for the next revision
    // spare register 862: reserved for the next revision
    // spare register 863: reserved for the next revision
    // spare register 864: reserved for the next revision
    // spare register 865: reserved for the next revision
    // spare register 866: reserved for the next revision
    // spare register 867: reserved for the next revision
    // spare register 868: reserved for the next revision
    // spare register 869: reserved for the next revision
    // spare register 870: reserved for the next revision
    // spare register 871: reserved for the next revision
    // spare register 872: reserved for the next revision
    // spare register 873: reserved for the next revision
    // spare register 874: reserved for the next revision
    // spare register 875: reserved for the next revision
    // spare register 876: reserved for the next revision
    // spare register 877: reserved for the next revision
    // spare register 878: reserved for the next revision
    // spare register 879: reserved for the next revision
    // spare register 880: reserved for the next revision
    // spare register 881: reserved for the next revision
    // spare register 882: reserved for the next revision
    // spare register 883: reserved for the next revision
    // spare register 884: reserved for the next revision
    // spare register 885: reserved for the next revision
    // spare register 886: reserved for the next revision
    // spare register 887: reserved for the next revision
    // spare register 888: reserved for the next revision
    // spare register 889: reserved for the next revision
    // spare register 890: reserved for the next revision
    // spare register 891: reserved for the next revision
    // spare register 892: reserved for the next revision
    // spare register 893: reserved for the next revision
    // spare register 894: reserved for the next revision
    // spare register 895: reserved for the next revision
    // spare register 896: reserved for the next revision
    // spare register 897: reserved for the next revision
    // spare register 898: reserved for the next revision
    // spare register 899: reserved for the next revision
    // spare register 900: reserved for the next revision
    // spare register 901: reserved for the next revision
    // spare register 902: reserved for the next revision
    // spare register 903: reserved for the next revision
    // spare register 904: reserved for the next revision
    // spare register 905: reserved for the next revision
    // spare register 906: reserved for the next revision
    // spare register 907: reserved for the next revision
    // spare register 908: reserved for the next revision
    // spare register 909: reserved for the next revision
    // spare register 910: reserved for the next revision
    // spare register 911: reserved for the next revision
    // spare register 912: reserved for the next revision
    // spare register 913: reserved for the next revision
    // spare register 914: reserved for the next revision
    // spare register 915: reserved for the next revision
    // spare register 916: reserved for the next revision
    // spare register 917: reserved for the next revision
    // spare register 918: reserved for the next revision
    // spare register 919: reserved for the next revision
    // spare register 920: reserved for the next revision
    // spare register 921: reserved for the next revision
    // spare register 922: reserved for the next revision
    // spare register 923: reserved for the next revision
    // spare register 924: reserved for the next revision
    // spare register 925: reserved for the next revision
    // spare register 926: reserved for the next revision
    // spare register 927: reserved for the next revision
    // spare register 928: reserved for the next revision
    // spare register 929: reserved for the next revision
    // spare register 930: reserved for the next revision
    // spare register 931: reserved for the next revision
    // spare register 932: reserved for the next revision
    // spare register 933: reserved for the next revision
    // spare register 934: reserved for the next revision
    // spare register 935: reserved for the next revision
    // spare register 936: reserved for the next revision
    // spare register 937: reserved for the next revision
    // spare register 938: reserved for the next revision
    // spare register 939: reserved for the next revision
    // spare register 940: reserved for the next revision
    // spare register 941: reserved for the next revision
    // spare register 942: reserved for the next revision
    // spare register 943: reserved for the next revision
    // spare register 944: reserved for the next revision
    // spare register 945: reserved for the next revision
    // spare register 946: reserved for the next revision
    // spare register 947: reserved for the next revision
    // spare register 948: reserved for the next revision
    // spare register 949: reserved for the next revision
    // spare register 950: reserved for the next revision
    // spare register 951: reserved for the next revision
    // spare register 952: reserved for the next revision
    // spare register 953: reserved for the next revision
    // spare register 954: reserved for the next revision
    // spare register 955: reserved for the next revision
    // spare register 956: reserved for the next revision
    // spare register 957: reserved for the next revision
    // spare register 958: reserved for the next revision
    // spare register 959: reserved for the next revision
    // spare register 960: reserved for the next revision
    // spare register 961: reserved for the next revision
    // spare register 962: reserved for the next revision
    // spare register 963: reserved for the next revision
    // spare register 964: reserved for the next revision
    // spare register 965: reserved for the next revision
    // spare register 966: reserved for the next revision
    // spare register 967: reserved for the next revision
    // spare register 968: reserved for the next revision
    // spare register 969: reserved for the next revision
    // spare register 970: reserved for the next revision
    // spare register 971: reserved for the next revision
    // spare register 972: reserved for the next revision
    // spare register 973: reserved for the next revision
    // spare register 974: reserved for the next revision
    // spare register 975: reserved for the next revision
    // spare register 976: reserved for the next revision
    // spare register 977: reserved for the next revision
    // spare register 978: reserved for the next revision
    // spare register 979: reserved for the next revision
    // spare register 980: reserved for the next revision
    // spare register 981: reserved for the next revision
    // spare register 982: reserved for the next revision
    // spare register 983: reserved for the next revision
    // spare register 984: reserved for the next revision
    // spare register 985: reserved for the next revision
    // spare register 986: reserved for the next revision
    // spare register 987: reserved for the next revision
    // spare register 988: reserved for the next revision
    // spare register 989: reserved for the next revision
    // spare register 990: reserved for the next revision
    // spare register 991: reserved for the next revision
    // spare register 992: reserved for the next revision
    // spare register 993: reserved for the next revision
    // spare register 994: reserved for the next revision
    // spare register 995: reserved for the next revision
    // spare register 996: reserved for the next revision
    // spare register 997: reserved for the next revision
    // spare register 998: reserved for the next revision
    // spare register 999: reserved for the next revision
    // spare register 1000: reserved for the next revision
    // spare register 1001: reserved for the next revision
    // spare register 1002: reserved for the next revision
    // spare register 1003: reserved for the next revision
    // spare register 1004: reserved for the next revision
    // spare register 1005: reserved for the next revision
    // spare register 1006: reserved for the next revision
    // spare register 1007: reserved for the next revision
    // spare register 1008: reserved for the next revision
    // spare register 1009: reserved for the next revision
    // spare register 1010: reserved for the next revision
    // spare register 1011: reserved for the next revision
    // spare register 1012: reserved for the next revision
    // spare register 1013: reserved for the next revision
    // spare register 1014: reserved for the next revision
    // spare register 1015: reserved for the next revision
    // spare register 1016: reserved for the next revision
    // spare register 1017: reserved for the next revision
    // spare register 1018: reserved for the next revision
    // spare register 1019: reserved for the next revision
    // spare register 1020: reserved for the next revision
    // spare register 1021: reserved for the next revision
    // spare register 1022: reserved for the next revision
    // spare register 1023: reserved for the next revision
    // spare register 1024: reserved for the next revision
    // spare register 1025: reserved for the next revision
    // spare register 1026: reserved for the next revision
    // spare register 1027: reserved for the next revision
    // spare register 1028: reserved for the next revision
    // spare register 1029: reserved for the next revision
    // spare register 1030: reserved for the next revision
    // spare register 1031: reserved for the next revision
    // spare register 1032: reserved for the next revision
    // spare register 1033: reserved for the next revision
    // spare register 1034: reserved for the next revision
    // spare register 1035: reserved for the next revision
    // spare register 1036: reserved for the next revision
    // spare register 1037: reserved for the next revision
    // spare register 1038: reserved for the next revision
    // spare register 1039: reserved for the next revision
    // spare register 1040: reserved for the next revision
    // spare register 1041: reserved for the next revision
    // spare register 1042: reserved for the next revision
    // spare register 1043: reserved for the next revision
    // spare register 1044: reserved for the next revision
    // spare register 1045: reserved for the next revision
    // spare register 1046: reserved for the next revision
    // spare register 1047: reserved for the next revision
    // spare register 1048: reserved for the next revision
    // spare register 1049: reserved for the next revision
    // spare register 1050: reserved for the next revision
    // spare register 1051: reserved for the next revision
    // spare register 1052: reserved for the next revision
    // spare register 1053: reserved for the next revision
    // spare register 1054: reserved for the next revision
    // spare register 1055: reserved for the next revision
    // spare register 1056: reserved for the next revision
    // spare register 1057: reserved for the next revision
    // spare register 1058: reserved for the next revision
    // spare register 1059: reserved for the next revision
    // spare register 1060: reserved for the next revision
    // spare register 1061: reserved for the next revision
    // spare register 1062: reserved for the next revision
    // spare register 1063: reserved for the next revision
    // spare register 1064: reserved for the next revision
    // spare register 1065: reserved for the next revision
    // spare register 1066: reserved for the next revision
    // spare register 1067: reserved for the next revision
    // spare register 1068: reserved for the next revision
    // spare register 1069: reserved for the next revision
    // spare register 1070: reserved for the next revision
    // spare register 1071: reserved for the next revision
    // spare register 1072: reserved for the next revision
    // spare register 1073: reserved for the next revision
    // spare register 1074: reserved for the next revision
    // spare register 1075: reserved for the next revision
    // spare register 1076: reserved for the next revision
    // spare register 1077: reserved for the next revision
    // spare register 1078: reserved for the next revision
    // spare register 1079: reserved for the next revision
    // spare register 1080: reserved for the next revision
    // spare register 1081: reserved for the next revision
    // spare register 1082: reserved for the next revision
    // spare register 1083: reserved for the next revision
    // spare register 1084: reserved for the next revision
    // spare register 1085: reserved for the next revision
    // spare register 1086: reserved for the next revision
    // spare register 1087: reserved for the next revision
    // spare register 1088: reserved for the next revision
    // spare register 1089: reserved for the next revision
    // spare register 1090: reserved for the next revision
    // spare register 1091: reserved for the next revision
    // spare register 1092: reserved for the next revision
    // spare register 1093: reserved for the next revision
    // spare register 1094: reserved for the next revision
    // spare register 1095: reserved for the next revision
    // spare register 1096: reserved for the next revision
    // spare register 1097: reserved for the next revision
    // spare register 1098: reserved for the next revision
    // spare register 1099: reserved for the next revision
    // spare register 1100: reserved for the next revision
    // spare register 1101: reserved for the next revision
    // spare register 1102: reserved for the next revision
    // spare register 1103: reserved for the next revision
    // spare register 1104: reserved for the next revision
    // spare register 1105: reserved for the next revision
    // spare register 1106: reserved for the next revision
    // spare register 1107: reserved for the next revision
    // spare register 1108: reserved for the next revision
    // spare register 1109: reserved for the next revision
    // spare register 1110: reserved for the next revision
    // spare register 1111: reserved for the next revision
    // spare register 1112: reserved for the next revision
    // spare register 1113: reserved for the next revision
    // spare register 1114: reserved for the next revision
    // spare register 1115: reserved for the next revision
    // spare register 1116: reserved for the next revision
    // spare register 1117: reserved for the next revision
    // spare register 1118: reserved for the next revision
    // spare register 1119: reserved for the next revision
    // spare register 1120: reserved for the next revision
    // spare register 1121: reserved for the next revision
    // spare register 1122: reserved for the next revision
    // spare register 1123: reserved for the next revision
    // spare register 1124: reserved for the next revision
    // spare register 1125: reserved for the next revision
    // spare register 1126: reserved for the next revision
    // spare register 1127: reserved for the next revision
    // spare register 1128: reserved for the next revision
    // spare register 1129: reserved for the next revision
    // spare register 1130: reserved for the next revision
    // spare register 1131: reserved for the next revision
    // spare register 1132: reserved for the next revision
    // spare register 1133: reserved for the next revision
    // spare register 1134: reserved for the next revision
    // spare register 1135: reserved for the next revision
    // spare register 1136: reserved for the next revision
    // spare register 1137: reserved for the next revision
    // spare register 1138: reserved for the next revision
    // spare register 1139: reserved for the next revision
    // spare register 1140: reserved for the next revision
    // spare register 1141: reserved for the next revision
    // spare register 1142: reserved for the next revision
    // spare register 1143: reserved for the next revision
    // spare register 1144: reserved for the next revision
    // spare register 1145: reserved for the next revision
    // spare register 1146: reserved for the next revision
    // spare register 1147: reserved for the next revision
    // spare register 1148: reserved for the next revision
    // spare register 1149: reserved for the next revision
    // spare register 1150: reserved for the next revision
    // spare register 1151: reserved for the next revision
    // spare register 1152: reserved for the next revision
    // spare register 1153: reserved for the next revision
    // spare register 1154: reserved for the next revision
    // spare register 1155: reserved for the next revision
    // spare register 1156: reserved for the next revision
    // spare register 1157: reserved for the next revision
    // spare register 1158: reserved for the next revision
    // spare register 1159: reserved for the next revision
    // spare register 1160: reserved for the next revision
    // spare register 1161: reserved for the next revision
    // spare register 1162: reserved for the next revision
    // spare register 1163: reserved for the next revision
    // spare register 1164: reserved for the next revision
    // spare register 1165: reserved for the next revision
    // spare register 1166: reserved for the next revision
    // spare register 1167: reserved for the next revision
    // spare register 1168: reserved for the next revision
    // spare register 1169: reserved for the next revision
    // spare register 1170: reserved for the next revision
    // spare register 1171: reserved for the next revision
    // spare register 1172: reserved for the next revision
    // spare register 1173: reserved for the next revision
    // spare register 1174: reserved for the next revision
    // spare register 1175: reserved for the next revision
    // spare register 1176: reserved for the next revision
    // spare register 1177: reserved for the next revision
    // spare register 1178: reserved for the next revision
    // spare register 1179: reserved for the next revision
    // spare register 1180: reserved for the next revision
    // spare register 1181: reserved for the next revision
    // spare register 1182: reserved for the next revision
    // spare register 1183: reserved for the next revision
    // spare register 1184: reserved for the next revision
    // spare register 1185: reserved for the next revision
    // spare register 1186: reserved for the next revision
    // spare register 1187: reserved for the next revision
    // spare register 1188: reserved for the next revision
    // spare register 1189: reserved for the next revision
    // spare register 1190: reserved for the next revision
    // spare register 1191: reserved for the next revision
    // spare register 1192: reserved for the next revision
    // spare register 1193: reserved for the next revision
    // spare register 1194: reserved for the next revision
    // spare register 1195: reserved for the next revision
    // spare register 1196: reserved for the next revision
    // spare register 1197: reserved for the next revision
    // spare register 1198: reserved for the next revision
    // spare register 1199: reserved for the next revision
    // spare register 1200: reserved for the next revision
    // spare register 1201: reserved for the next revision
    // spare register 1202: reserved for the next revision
    // spare register 1203: reserved for the next revision
    // spare register 1204: reserved for the next revision
    // spare register 1205: reserved for the next revision
    // spare register 1206: reserved for the next revision
    // spare register 1207: reserved for the next revision
    // spare register 1208: reserved for the next revision
    // spare register 1209: reserved for the next revision
    // spare register 1210: reserved for the next revision
    // spare register 1211: reserved for the next revision
    // spare register 1212: reserved for the next revision
    // spare register 1213: reserved for the next revision
    // spare register 1214: reserved for the next revision
    // spare register 1215: reserved for the next revision
    // spare register 1216: reserved for the next revision
    // spare register 1217: reserved for the next revision
    // spare register 1218: reserved for the next revision
    // spare register 1219: reserved for the next revision
    // spare register 1220: reserved for the next revision
    // spare register 1221: reserved for the next revision
    // spare register 1222: reserved for the next revision
    // spare register 1223: reserved for the next revision
    // spare register 1224: reserved for the next revision
    // spare register 1225: reserved for the next revision
    // spare register 1226: reserved for the next revision
    // spare register 1227: reserved for the next revision
    // spare register 1228: reserved for the next revision
    // spare register 1229: reserved for the next revision
    // spare register 1230: reserved for the next revision
    // spare register 1231: reserved for the next revision
    // spare register 1232: reserved for the next revision
    // spare register 1233: reserved for the next revision
    // spare register 1234: reserved for the next revision
    // spare register 1235: reserved for the next revision
    // spare register 1236: reserved for the next revision
    // spare register 1237: reserved for the next revision
    // spare register 1238: reserved for the next revision
    // spare register 1239: reserved for the next revision
    // spare register 1240: reserved for the next revision
    // spare register 1241: reserved for the next revision
    // spare register 1242: reserved for the next revision
    // spare register 1243: reserved for the next revision
    // spare register 1244: reserved for the next revision
    // spare register 1245: reserved for the next revision
    // spare register 1246: reserved for the next revision
    // spare register 1247: reserved for the next revision
    // spare register 1248: reserved for the next revision
    // spare register 1249: reserved for the next revision
    // spare register 1250: reserved for the next revision
    // spare register 1251: reserved for the next revision
    // spare register 1252: reserved for the next revision
    // spare register 1253: reserved for the next revision
    // spare register 1254: reserved for the next revision
    // spare register 1255: reserved for the next revision
    // spare register 1256: reserved for the next revision
    // spare register 1257: reserved for the next revision
    // spare register 1258: reserved for the next revision
    // spare register 1259: reserved for the next revision
    // spare register 1260: reserved for the next revision
    // spare register 1261: reserved for the next revision
    // spare register 1262: reserved for the next revision
    // spare register 1263: reserved for the next revision
    // spare register 1264: reserved for the next revision
    // spare register 1265: reserved for the next revision
    // spare register 1266: reserved for the next revision
    // spare register 1267: reserved for the next revision
    // spare register 1268: reserved for the next revision
    // spare register 1269: reserved for the next revision
    // spare register 1270: reserved for the next revision
    // spare register 1271: reserved for the next revision
    // spare register 1272: reserved for the next revision
    // spare register 1273: reserved for the next revision
    // spare register 1274: reserved for the next revision
    // spare register 1275: reserved for the next revision
    // spare register 1276: reserved for the next revision
    // spare register 1277: reserved for the next revision
    // spare register 1278: reserved for the next revision
    // spare register 1279: reserved for the next revision
    // spare register 1280: reserved for the next revision
    // spare register 1281: reserved for the next revision
    // spare register 1282: reserved for the next revision
    // spare register 1283: reserved for the next revision
    // spare register 1284: reserved for the next revision
    // spare register 1285: reserved for the next revision
    // spare register 1286: reserved for the next revision
    // spare register 1287: reserved for the next revision
    // spare register 1288: reserved for the next revision
    // spare register 1289: reserved for the next revision
    // spare register 1290: reserved for the next revision
    // spare register 1291: reserved for the next revision
    // spare register 1292: reserved for the next revision
    // spare register 1293: reserved for the next revision
    // spare register 1294: reserved for the next revision
    // spare register 1295: reserved for the next revision
    // spare register 1296: reserved for the next revision
    // spare register 1297: reserved for the next revision
    // spare register 1298: reserved for the next revision
    // spare register 1299: reserved for the next revision
    // spare register 1300: reserved for the next revision
    // spare register 1301: reserved for the next revision
    // spare register 1302: reserved for the next revision
    // spare register 1303: reserved for the next revision
    // spare register 1304: reserved for the next revision
    // spare register 1305: reserved for the next revision
    // spare register 1306: reserved for the next revision
    // spare register 1307: reserved for the next revision
    // spare register 1308: reserved for the next revision
    // spare register 1309: reserved for the next revision
    // spare register 1310: reserved for the next revision
    // spare register 1311: reserved for the next revision
    // spare register 1312: reserved for the next revision
    // spare register 1313: reserved for the next revision
    // spare register 1314: reserved for the next revision
    // spare register 1315: reserved for the next revision
    // spare register 1316: reserved for the next revision
    // spare register 1317: reserved for the next revision
    // spare register 1318: reserved for the next revision
    // spare register 1319: reserved for the next revision
    // spare register 1320: reserved for the next revision
    // spare register 1321: reserved for the next revision
    // spare register 1322: reserved for the next revision
    // spare register 1323: reserved for the next revision
    // spare register 1324: reserved for the next revision
    // spare register 1325: reserved for the next revision
    // spare register 1326: reserved for the next revision
    // spare register 1327: reserved for the next revision
    // spare register 1328: reserved for the next revision
    // spare register 1329: reserved for the next revision
    // spare register 1330: reserved for the next revision
    // spare register 1331: reserved for the next revision
    // spare register 1332: reserved for the next revision
    // spare register 1333: reserved for the next revision
    // spare register 1334: reserved for the next revision
    // spare register 1335: reserved for the next revision
    // spare register 1336: reserved for the next revision
    // spare register 1337: reserved for the next revision
    // spare register 1338: reserved for the next revision
    // spare register 1339: reserved for the next revision
    // spare register 1340: reserved for the next revision
    // spare register 1341: reserved for the next revision
    // spare register 1342: reserved for the next revision
    // spare register 1343: reserved for the next revision
    // spare register 1344: reserved for the next revision
    // spare register 1345: reserved for the next revision
    // spare register 1346: reserved for the next revision
    // spare register 1347: reserved for the next revision
    // spare register 1348: reserved for the next revision
    // spare register 1349: reserved for the next revision
    // spare register 1350: reserved for the next revision
    // spare register 1351: reserved for the next revision
    // spare register 1352: reserved for the next revision
    // spare register 1353: reserved for the next revision
    // spare register 1354: reserved for the next revision
    // spare register 1355: reserved for the next revision
    // spare register 1356: reserved for the next revision
    // spare register 1357: reserved for the next revision
    // spare register 1358: reserved for the next revision
    // spare register 1359: reserved for the next revision
    // spare register 1360: reserved for the next revision
    // spare register 1361: reserved for the next revision
    // spare register 1362: reserved for the next revision
    // spare register 1363: reserved for the next revision
    // spare register 1364: reserved for the next revision
    // spare register 1365: reserved for the next revision
    // spare register 1366: reserved for the next revision
    // spare register 1367: reserved for the next revision
    // spare register 1368: reserved for the next revision
    // spare register 1369: reserved for the next revision
    // spare register 1370: reserved for the next revision
    // spare register 1371: reserved for the next revision
    // spare register 1372: reserved for the next revision
    // spare register 1373: reserved for the next revision
    // spare register 1374: reserved for the next revision
    // spare register 1375: reserved for the next revision
    // spare register 1376: reserved for the next revision
    // spare register 1377: reserved for the next revision
    // spare register 1378: reserved for the next revision
    // spare register 1379: reserved for the next revision
    // spare register 1380: reserved for the next revision
    // spare register 1381: reserved for the next revision
    // spare register 1382: reserved for the next revision
    // spare register 1383: reserved for the next revision
    // spare register 1384: reserved for the next revision
    // spare register 1385: reserved for the next revision
    // spare register 1386: reserved for the next revision
    // spare register 1387: reserved for the next revision
    // spare register 1388: reserved for the next revision
    // spare register 1389: reserved for the next revision
    // spare register 1390: reserved for the next revision
    // spare register 1391: reserved for the next revision
    // spare register 1392: reserved for the next revision
    // spare register 1393: reserved for the next revision
    // spare register 1394: reserved for the next revision
    // spare register 1395: reserved for the next revision
    // spare register 1396: reserved for the next revision
    // spare register 1397: reserved for the next revision
    // spare register 1398: reserved for the next revision
    // spare register 1399: reserved for the next revision
    // spare register 1400: reserved for the next revision
    // spare register 1401: reserved for the next revision
    // spare register 1402: reserved for the next revision
    // spare register 1403: reserved for the next revision
    // spare register 1404: reserved for the next revision
    // spare register 1405: reserved for the next revision
    // spare register 1406: reserved for the next revision
    // spare register 1407: reserved for the next revision
    // spare register 1408: reserved for the next revision
    // spare register 1409: reserved for the next revision
    // spare register 1410: reserved for the next revision
    // spare register 1411: reserved for the next revision
    // spare register 1412: reserved for the next revision
    // spare register 1413: reserved for the next revision
    // spare register 1414: reserved for the next revision
    // spare register 1415: reserved for the next revision
    // spare register 1416: reserved for the next revision
    // spare register 1417: reserved for the next revision
    // spare register 1418: reserved for the next revision
    // spare register 1419: reserved for the next revision
    // spare register 1420: reserved for the next revision
    // spare register 1421: reserved for the next revision
    // spare register 1422: reserved for the next revision
    // spare register 1423: reserved for the next revision
    // spare register 1424: reserved for the next revision
    // spare register 1425: reserved for the next revision
    // spare register 1426: reserved for the next revision
    // spare register 1427: reserved for the next revision
    // spare register 1428: reserved for the next revision
    // spare register 1429: reserved for the next revision
    // spare register 1430: reserved for the next revision
    // spare register 1431: reserved for the next revision
    // spare register 1432: reserved for the next revision
    // spare register 1433: reserved for the next revision
    // spare register 1434: reserved for the next revision
    // spare register 1435: reserved for the next revision
    // spare register 1436: reserved for the next revision
    // spare register 1437: reserved for the next revision
    // spare register 1438: reserved for the next revision
    // spare register 1439: reserved for the next revision
    // spare register 1440: reserved for the next revision
    // spare register 1441: reserved for the next revision
    // spare register 1442: reserved for the next revision
    // spare register 1443: reserved for the next revision
    // spare register 1444: reserved for the next revision
    // spare register 1445: reserved for the next revision
    // spare register 1446: reserved for the next revision
    // spare register 1447: reserved for the next revision
    // spare register 1448: reserved for the next revision
    // spare register 1449: reserved for the next revision
    // spare register 1450: reserved for the next revision
    // spare register 1451: reserved for the next revision
    // spare register 1452: reserved for the next revision
    // spare register 1453: reserved for the next revision
    // spare register 1454: reserved for the next revision
    // spare register 1455: reserved for the next revision
    // spare register 1456: reserved for the next revision
    // spare register 1457: reserved for the next revision
    // spare register 1458: reserved for the next revision
    // spare register 1459: reserved for the next revision
    // spare register 1460: reserved for the next revision
    // spare register 1461: reserved for the next revision
    // spare register 1462: reserved for the next revision
    // spare register 1463: reserved for the next revision
    // spare register 1464: reserved for the next revision
    // spare register 1465: reserved for the next revision
    // spare register 1466: reserved for the next revision
    // spare register 1467: reserved for the next revision
    // spare register 1468: reserved for the next revision
    // spare register 1469: reserved for the next revision
    // spare register 1470: reserved for the next revision
    // spare register 1471: reserved for the next revision
    // spare register 1472: reserved for the next revision
    // spare register 1473: reserved for the next revision
    // spare register 1474: reserved for the next revision
    // spare register 1475: reserved for the next revision
    // spare register 1476: reserved for the next revision
    // spare register 1477: reserved for the next revision
    // spare register 1478: reserved for the next revision
    // spare register 1479: reserved for the next revision
    // spare register 1480: reserved for the next revision
    // spare register 1481: reserved for the next revision
    // spare register 1482: reserved for the next revision
    // spare register 1483: reserved for the next revision
    // spare register 1484: reserved for the next revision
    // spare register 1485: reserved for the next revision
    // spare register 1486: reserved for the next revision
    // spare register 1487: reserved for the next revision
    // spare register 1488: reserved for the next revision
    // spare register 1489: reserved for the next revision
    // spare register 1490: reserved for the next revision
    // spare register 1491: reserved for the next revision
    // spare register 1492: reserved for the next revision
    // spare register 1493: reserved for the next revision
    // spare register 1494: reserved for the next revision
    // spare register 1495: reserved for the next revision
    // spare register 1496: reserved for the next revision
    // spare register 1497: reserved for the next revision
    // spare register 1498: reserved for the next revision
    // spare register 1499: reserved for the next revision
    // spare register 1500: reserved for the next revision
    // spare register 1501: reserved for the next revision
    // spare register 1502: reserved for the next revision
    // spare register 1503: reserved for the next revision
    // spare register 1504: reserved for the next revision
    // spare register 1505: reserved for the next revision
    // spare register 1506: reserved for the next revision
    // spare register 1507: reserved for the next revision
    // spare register 1508: reserved for the next revision
    // spare register 1509: reserved for the next revision
    // spare register 1510: reserved for the next revision
    // spare register 1511: reserved for the next revision
    // spare register 1512: reserved for the next revision
    // spare register 1513: reserved for the next revision
    // spare register 1514: reserved for the next revision
    // spare register 1515: reserved for the next revision
    // spare register 1516: reserved for the next revision
    // spare register 1517: reserved for the next revision
    // spare register 1518: reserved for the next revision
    // spare register 1519: reserved for the next revision
    // spare register 1520: reserved for the next revision
    // spare register 1521: reserved for the next revision
    // spare register 1522: reserved for the next revision
    // spare register 1523: reserved for the next revision
    // spare register 1524: reserved for the next revision
    // spare register 1525: reserved for the next revision
    // spare register 1526: reserved for the next revision
    // spare register 1527: reserved for the next revision
    // spare register 1528: reserved for the next revision
    // spare register 1529: reserved for the next revision
    // spare register 1530: reserved for the next revision
    // spare register 1531: reserved for the next revision
    // spare register 1532: reserved for the next revision
    // spare register 1533: reserved for the next revision
    // spare register 1534: reserved for the next revision
    // spare register 1535: reserved for the next revision
    // spare register 1536: reserved for the next revision
    // spare register 1537: reserved for the next revision
    // spare register 1538: reserved for the next revision
    // spare register 1539: reserved for the next revision
    // spare register 1540: reserved for the next revision
    // spare register 1541: reserved for the next revision
    // spare register 1542: reserved for the next revision
    // spare register 1543: reserved for the next revision
    // spare register 1544: reserved for the next revision
    // spare register 1545: reserved for the next revision
    // spare register 1546: reserved for the next revision
    // spare register 1547: reserved for the next revision
    // spare register 1548: reserved for the next revision
    // spare register 1549: reserved for the next revision
    // spare register 1550: reserved for the next revision
    // spare register 1551: reserved for the next revision
    // spare register 1552: reserved for the next revision
    // spare register 1553: reserved for the next revision
    // spare register 1554: reserved for the next revision
    // spare register 1555: reserved for the next revision
    // spare register 1556: reserved for the next revision
    // spare register 1557: reserved for the next revision
    // spare register 1558: reserved for the next revision
    // spare register 1559: reserved for the next revision
    // spare register 1560: reserved for the next revision
    // spare register 1561: reserved for the next revision
    // spare register 1562: reserved for the next revision
    // spare register 1563: reserved for the next revision
    // spare register 1564: reserved for the next revision
    // spare register 1565: reserved for the next revision
    // spare register 1566: reserved for the next revision
    // spare register 1567: reserved for the next revision
    // spare register 1568: reserved for the next revision
    // spare register 1569: reserved for the next revision
    // spare register 1570: reserved for the next revision
    // spare register 1571: reserved for the next revision
    // spare register 1572: reserved for the next revision
    // spare register 1573: reserved for the next revision
    // spare register 1574: reserved for the next revision
    // spare register 1575: reserved for the next revision
    // spare register 1576: reserved for the next revision
    // spare register 1577: reserved for the next revision
    // spare register 1578: reserved for the next revision
    // spare register 1579: reserved for the next revision
    // spare register 1580: reserved for the next revision
    // spare register 1581: reserved for the next revision
    // spare register 1582: reserved for the next revision
    // spare register 1583: reserved for the next revision
    // spare register 1584: reserved for the next revision
    // spare register 1585: reserved for the next revision
    // spare register 1586: reserved for the next revision
    // spare register 1587: reserved for the next revision
    // spare register 1588: reserved for the next revision
    // spare register 1589: reserved for the next revision
    // spare register 1590: reserved for the next revision
    // spare register 1591: reserved for the next revision
    // spare register 1592: reserved for the next revision
    // spare register 1593: reserved for the next revision
    // spare register 1594: reserved for the next revision
    // spare register 1595: reserved for the next revision
    // spare register 1596: reserved for the next revision
    // spare register 1597: reserved for the next revision
    // spare register 1598: reserved for the next revision
    // spare register 1599: reserved for the next revision
    // spare register 1600: reserved for the next revision
    // spare register 1601: reserved for the next revision
    // spare register 1602: reserved for the next revision
    // spare register 1603: reserved for the next revision
    // spare register 1604: reserved for the next revision
    // spare register 1605: reserved for the next revision
    // spare register 1606: reserved for the next revision
    // spare register 1607: reserved for the next revision
    // spare register 1608: reserved for the next revision
    // spare register 1609: reserved for the next revision
    // spare register 1610: reserved for the next revision
    // spare register 1611: reserved for the next revision
    // spare register 1612: reserved for the next revision
    // spare register 1613: reserved for the next revision
    // spare register 1614: reserved for the next revision
    // spare register 1615: reserved for the next revision
    // spare register 1616: reserved for the next revision
    // spare register 1617: reserved for the next revision
    // spare register 1618: reserved for the next revision
    // spare register 1619: reserved for the next revision
    // spare register 1620: reserved for the next revision
    // spare register 1621: reserved for the next revision
    // spare register 1622: reserved for the next revision
    // spare register 1623: reserved for the next revision
    // spare register 1624: reserved for the next revision
    // spare register 1625: reserved for the next revision
    // spare register 1626: reserved for the next revision
    // spare register 1627: reserved for the next revision
    // spare register 1628: reserved for the next revision
    // spare register 1629: reserved for the next revision
    // spare register 1630: reserved for the next revision
    // spare register 1631: reserved for the next revision
    // spare register 1632: reserved for the next revision
    // spare register 1633: reserved for the next revision
    // spare register 1634: reserved for the next revision
    // spare register 1635: reserved for the next revision
    // spare register 1636: reserved for the next revision
    // spare register 1637: reserved for the next revision
    // spare register 1638: reserved for the next revision
    // spare register 1639: reserved for the next revision
    // spare register 1640: reserved for the next revision
    // spare register 1641: reserved for the next revision
    // spare register 1642: reserved for the next revision
    // spare register 1643: reserved for the next revision
    // spare register 1644: reserved for the next revision
    // spare register 1645: reserved for the next revision
    // spare register 1646: reserved for the next revision
    // spare register 1647: reserved for the next revision
    // spare register 1648: reserved for the next revision
    // spare register 1649: reserved for the next revision
    // spare register 1650: reserved for the next revision
    // spare register 1651: reserved for the next revision
    // spare register 1652: reserved for the next revision
    // spare register 1653: reserved for the next revision
    // spare register 1654: reserved for the next revision
    // spare register 1655: reserved for the next revision
    // spare register 1656: reserved for the next revision
    // spare register 1657: reserved for the next revision
    // spare register 1658: reserved for the next revision
    // spare register 1659: reserved for the next revision
    // spare register 1660: reserved for the next revision
    // spare register 1661: reserved for the next revision
    // spare register 1662: reserved for the next revision
    // spare register 1663: reserved for the next revision
    // spare register 1664: reserved for the next revision
    // spare register 1665: reserved for the next revision
    // spare register 1666: reserved for the next revision
    // spare register 1667: reserved for the next revision
    // spare register 1668: reserved for the next revision
    // spare register 1669: reserved for the next revision
    // spare register 1670: reserved for the next revision
    // spare register 1671: reserved for the next revision
    // spare register 1672: reserved for the next revision
    // spare register 1673: reserved for the next revision
    // spare register 1674: reserved for the next revision
    // spare register 1675: reserved for the next revision
    // spare register 1676: reserved for the next revision
    // spare register 1677: reserved for the next revision
    // spare register 1678: reserved for the next revision
    // spare register 1679: reserved for the next revision
    // spare register 1680: reserved for the next revision
    // spare register 1681: reserved for the next revision
    // spare register 1682: reserved for the next revision
    // spare register 1683: reserved for the next revision
    // spare register 1684: reserved for the next revision
    // spare register 1685: reserved for the next revision
    // spare register 1686: reserved for the next revision
    // spare register 1687: reserved for the next revision
    // spare register 1688: reserved for the next revision
    // spare register 1689: reserved for the next revision
    // spare register 1690: reserved for the next revision
    // spare register 1691: reserved for the next revision
    // spare register 1692: reserved for the next revision
    // spare register 1693: reserved for the next revision
    // spare register 1694: reserved for the next revision
    // spare register 1695: reserved for the next revision
    // spare register 1696: reserved for the next revision
    // spare register 1697: reserved for the next revision
    // spare register 1698: reserved for the next revision
    // spare register 1699: reserved for the next revision
    // spare register 1700: reserved for the next revision
    // spare register 1701: reserved for the next revision
    // spare register 1702: reserved for the next revision
    // spare register 1703: reserved for the next revision
    // spare register 1704: reserved for the next revision
    // spare register 1705: reserved for the next revision
    // spare register 1706: reserved for the next revision
    // spare register 1707: reserved for the next revision
    // spare register 1708: reserved for the next revision
    // spare register 1709: reserved for the next revision
    // spare register 1710: reserved for the next revision
    // spare register 1711: reserved for the next revision
    // spare register 1712: reserved for the next revision
    // spare register 1713: reserved for the next revision
    // spare register 1714: reserved for the next revision
    // spare register 1715: reserved for the next revision
    // spare register 1716: reserved for the next revision
    // spare register 1717: reserved for the next revision
    // spare register 1718: reserved for the next revision
    // spare register 1719: reserved for the next revision
    // spare register 1720: reserved for the next revision
    // spare register 1721: reserved for the next revision
    // spare register 1722: reserved for the next revision
    // spare register 1723: reserved for the next revision
    // spare register 1724: reserved for the next revision
    // spare register 1725: reserved for the next revision
    // spare register 1726: reserved for the next revision
    // spare register 1727: reserved for the next revision
    // spare register 1728: reserved for the next revision
    // spare register 1729: reserved for the next revision
    // spare register 1730: reserved for the next revision
    // spare register 1731: reserved for the next revision
    // spare register 1732: reserved for the next revision
    // spare register 1733: reserved for the next revision
    // spare register 1734: reserved for the next revision
    // spare register 1735: reserved for the next revision
    // spare register 1736: reserved for the next revision
    // spare register 1737: reserved for the next revision
    // spare register 1738: reserved for the next revision
    // spare register 1739: reserved for the next revision
    // spare register 1740: reserved for the next revision
    // spare register 1741: reserved for the next revision
    // spare register 1742: reserved for the next revision
    // spare register 1743: reserved for the next revision
    // spare register 1744: reserved for the next revision
    // spare register 1745: reserved for the next revision
    // spare register 1746: reserved for the next revision
    // spare register 1747: reserved for the next revision
    // spare register 1748: reserved for the next revision
    // spare register 1749: reserved for the next revision
    // spare register 1750: reserved for the next revision
    // spare register 1751: reserved for the next revision
    // spare register 1752: reserved for the next revision
    // spare register 1753: reserved for the next revision

    always @(posedge clk) mem_req  <= (ch0_state == S_REQ) | (ch1_state == S_REQ);
    always @(posedge clk) mem_addr <= (ch0_state == S_REQ) ? ch0_addr : ch1_addr;

endmodule
