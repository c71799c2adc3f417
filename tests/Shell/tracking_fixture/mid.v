module mid(
    input        clk,
    input        rst_n,
    output [7:0] dout
);
    wire [7:0] cnt;
    wire [7:0] spare;
    child u_child (
        .clk_in(clk),
        .rst_n(rst_n),
        .q(cnt)
    );
    child u_pos (clk, rst_n, spare);
    assign dout = cnt ^ spare;
endmodule
